#pragma once
// The link rate beside "Fast transfer" on the service page: a list of the rates a download can
// run at (115200, 230400, 460800, 921600). Only fast transfer runs faster than 115200, so while
// the box is clear the list shows 115200 and is disabled; checking the box again brings back the
// rate chosen before. The job verifies the rate at its switch and says when it went on at
// another (LinkRate.h).

#include <QObject>

class QCheckBox;
class QComboBox;

namespace vistrel {

class LinkRateList : public QObject {
  Q_OBJECT

 public:
  // Fills the list and follows the check box from now on.
  LinkRateList(QCheckBox& fast_transfer, QComboBox& list);

  // The rate the next download runs at: the rate chosen while fast transfer is on, else 115200.
  int Rate() const;
  // Shows the list as the check box has it (after the page's controls were enabled again).
  void Follow();

 private:
  QCheckBox& fast_transfer_;
  QComboBox& list_;
  int chosen_index_ = 0;  // the rate chosen with fast transfer on
};

}  // namespace vistrel
