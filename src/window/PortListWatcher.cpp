#include "window/PortListWatcher.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>

#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"
#include "window/WrappingNote.h"

namespace vistrel {
namespace {

enum PortRole { kDescriptionRole = Qt::UserRole + 1, kStateRole };
enum class PortState { kPresent, kMissing, kNotPermitted };

constexpr char kDash[] = "  \u2014  ";

QString DescriptionOf(const PortEntry& entry) {
  if (entry.virtual_display) return InterfaceText("txt_VirtualDisplayPort");
  return ToQ(entry.description);
}

QString NotPermittedText(const QString& name) {
  return InterfaceText("txt_PortNotPermitted").arg(ShownName(name));
}

// The drop-down shows each port's name with its description, and marks a missing one.
class PortItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto state = static_cast<PortState>(index.data(kStateRole).toInt());
    const QString description = index.data(kDescriptionRole).toString();
    if (!description.isEmpty()) option->text += QString::fromUtf8(kDash) + description;
    if (state == PortState::kMissing) {
      option->text += QString::fromUtf8(kDash) + InterfaceText("txt_PortMissing");
      option->palette.setColor(QPalette::Text, Qt::gray);
    } else if (state == PortState::kNotPermitted) {
      option->palette.setColor(QPalette::Text, QColor(0xc0, 0, 0));
    }
  }
};

bool OpensDropDown(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) return true;
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
         (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) != 0);
}

}  // namespace

PortListWatcher::PortListWatcher(QComboBox& ports, QBoxLayout& row, const LanguageSwitch& language,
                                 std::function<void()> on_selected)
    : QObject(&ports),
      ports_(ports),
      note_(new WrappingNote),
      on_selected_(std::move(on_selected)) {
  note_->setObjectName(QStringLiteral("lbl_PortNote"));
  note_->setTextFormat(Qt::PlainText);
  // The note takes what the port bar leaves, wrapping (and drawn smaller where it must) rather than
  // widening the port bar; the tooltip holds all of it.
  note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);  // the bar's whole height
  QFont smaller = note_->font();
  if (smaller.pixelSize() > 0) {
    smaller.setPixelSize(std::max(WrappingNote::kSmallestPixels, smaller.pixelSize() * 85 / 100));
  } else {
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
  }
  note_->setFont(smaller);
  row.insertWidget(row.count() - 1, note_, 1);  // before the row's closing stretch
  row.setStretch(row.count() - 1, 0);           // which leaves the note all the room
  ports_.setItemDelegate(new PortItemDelegate(&ports_));
  ports_.installEventFilter(this);
  connect(&ports_, &QComboBox::currentIndexChanged, this, &PortListWatcher::ShowSelectedNote);
  connect(&language, &LanguageSwitch::applied, this, &PortListWatcher::ApplyInterfaceLanguage);
  Refresh();
  // The watcher's thread hands each new list to the window's thread.
  QPointer<PortListWatcher> self(this);
  watcher_ = std::make_unique<PortWatcher>([self](const std::vector<PortEntry>& entries) {
    QMetaObject::invokeMethod(
        self,
        [self, entries] {
          if (self) self->Apply(entries);
        },
        Qt::QueuedConnection);
  });
}

PortListWatcher::~PortListWatcher() { watcher_.reset(); }

void PortListWatcher::Refresh() { Apply(ListPortEntries()); }

void PortListWatcher::ApplyInterfaceLanguage() { Apply(entries_); }

bool PortListWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &ports_ && ports_.isEnabled() && OpensDropDown(event)) Refresh();
  return QObject::eventFilter(watched, event);
}

void PortListWatcher::Apply(const std::vector<PortEntry>& entries) {
  entries_ = entries;
  const QString selected = ports_.currentText();
  bool selected_listed = false;
  {
    const QSignalBlocker quiet(ports_);  // the selection stays what it was: no change to report
    ports_.clear();
    for (const PortEntry& entry : entries) {
      const QString name = ToQ(entry.name);
      selected_listed = selected_listed || name == selected;
      const QString description = DescriptionOf(entry);
      ports_.addItem(name);
      const int row = ports_.count() - 1;
      ports_.setItemData(row, description, kDescriptionRole);
      const PortState state = entry.permitted ? PortState::kPresent : PortState::kNotPermitted;
      ports_.setItemData(row, static_cast<int>(state), kStateRole);
      ports_.setItemData(row, entry.permitted ? description : NotPermittedText(name),
                         Qt::ToolTipRole);
    }
    if (!selected.isEmpty() && !selected_listed) {
      ports_.addItem(selected);  // gone, and still the port the operator chose
      ports_.setItemData(ports_.count() - 1, static_cast<int>(PortState::kMissing), kStateRole);
    }
    ports_.setCurrentIndex(selected.isEmpty() ? -1 : ports_.findText(selected));
  }
  WidenDropDown();
  if (selected.isEmpty() && ports_.count() > 0) {
    ports_.setCurrentIndex(0);  // the first port into an empty list is taken, as at start-up
    if (on_selected_) on_selected_();
  }
  ShowSelectedNote();
}

// The drop-down is as wide as its longest entry with its description, not only the list's width.
void PortListWatcher::WidenDropDown() {
  const QFontMetrics metrics = ports_.view()->fontMetrics();
  int widest = 0;
  for (int row = 0; row < ports_.count(); ++row) {
    QString text = ports_.itemText(row);
    const QString description = ports_.itemData(row, kDescriptionRole).toString();
    if (!description.isEmpty()) text += QString::fromUtf8(kDash) + description;
    if (ports_.itemData(row, kStateRole).toInt() == static_cast<int>(PortState::kMissing)) {
      text += QString::fromUtf8(kDash) + InterfaceText("txt_PortMissing");
    }
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  constexpr int kPadding = 32;  // the item's margins and a scroll bar
  // The popup that holds the view takes the width (the list sizes it by the names alone).
  ports_.view()->window()->setMinimumWidth(widest + kPadding);
}

void PortListWatcher::ShowSelectedNote() {
  const int row = ports_.currentIndex();
  QString text;
  QString colour = QStringLiteral("color: gray;");
  if (row >= 0) {
    const auto state = static_cast<PortState>(ports_.itemData(row, kStateRole).toInt());
    if (state == PortState::kMissing) {
      text = InterfaceText("txt_PortMissing");
      colour = QStringLiteral("color: #c00000;");
    } else if (state == PortState::kNotPermitted) {
      // Beside the port's own name: the hint without it, so that all of it fits the bar.
      text = InterfaceText("txt_PortNotPermittedNote");
      colour = QStringLiteral("color: #c00000;");
    } else {
      text = ports_.itemData(row, kDescriptionRole).toString();
    }
  }
  note_->setStyleSheet(colour);
  note_->setToolTip(row >= 0 && text == InterfaceText("txt_PortNotPermittedNote")
                        ? NotPermittedText(ports_.itemText(row))
                        : text);
  note_->setText(text);
}

}  // namespace vistrel
