#include "window/LinkRateList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QString>

#include "protocol/LinkRate.h"

namespace vistrel {

LinkRateList::LinkRateList(QCheckBox& fast_transfer, QComboBox& list)
    : QObject(&list), fast_transfer_(fast_transfer), list_(list) {
  for (const int rate : kLinkRates) list_.addItem(QString::number(rate), rate);
  connect(&list_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (fast_transfer_.isChecked()) chosen_index_ = index;
  });
  connect(&fast_transfer_, &QCheckBox::toggled, this, [this] { Follow(); });
  Follow();
}

int LinkRateList::Rate() const {
  return fast_transfer_.isChecked() ? list_.currentData().toInt() : kTransferBaudRate;
}

void LinkRateList::Follow() {
  const bool fast = fast_transfer_.isChecked();
  const QSignalBlocker quiet(list_);
  list_.setCurrentIndex(fast ? chosen_index_ : 0);
  list_.setEnabled(fast && fast_transfer_.isEnabled());
}

}  // namespace vistrel
