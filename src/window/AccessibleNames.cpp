#include "window/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <string>

#include "window/DisplayPreview.h"
#include "window/InterfaceLanguage.h"

namespace vistrel {
namespace {

void NameControl(QWidget& control) {
  const std::string name = control.objectName().toStdString();
  if (name.empty()) return;
  const QString accessible_name = InterfaceText("acc_" + name);
  if (!accessible_name.isEmpty()) control.setAccessibleName(accessible_name);
  const QString description = InterfaceText("dsc_" + name);
  if (!description.isEmpty()) control.setAccessibleDescription(description);
}

// A drop-down list named by its name (or its label) and valued by its entry. Its one child is the
// list of entries, as with Qt's own interface; pressing it opens or closes that list.
class NamedComboBox final : public QAccessibleWidget {
 public:
  explicit NamedComboBox(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return List()->currentText();
    return QAccessibleWidget::text(t);  // Name: the accessible name, else the label's text
  }

  int childCount() const override { return List()->view() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index != 0 || List()->view() == nullptr) return nullptr;
    return QAccessible::queryAccessibleInterface(List()->view());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == List()->view() ? 0 : -1;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = List()->view() != nullptr && List()->view()->isVisible();
    return state;
  }

  QStringList actionNames() const override {
    return {QAccessibleActionInterface::showMenuAction(),
            QAccessibleActionInterface::pressAction()};
  }
  void doAction(const QString& action) override {
    if (action != QAccessibleActionInterface::showMenuAction() &&
        action != QAccessibleActionInterface::pressAction()) {
      return;
    }
    if (state().expanded) {
      List()->hidePopup();
    } else {
      List()->showPopup();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

// A read-only field (the service page's address and file name): text one can read and select,
// never said to be editable, as Qt's own interface of a line edit says of every one.
class ReadOnlyField final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadOnlyField(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = false;
    state.readOnly = true;
    state.selectableText = true;
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Field()->text();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The text interface, over the field's own text, cursor and selection.
  QString text(int start, int end) const override {
    return Field()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Field()->text().size()); }
  int cursorPosition() const override { return Field()->cursorPosition(); }
  void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
  int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Field()->hasSelectedText()) return;
    *start = Field()->selectionStart();
    *end = *start + static_cast<int>(Field()->selectedText().size());
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Field()->deselect(); }
  void setSelection(int, int start, int end) override { Field()->setSelection(start, end - start); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint& point) const override {
    return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QLineEdit* Field() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* AccessibleInterfaceFor(const QString& class_name, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (class_name == QLatin1String("QComboBox")) return new NamedComboBox(widget);
  if (class_name == QLatin1String("QLineEdit") && static_cast<QLineEdit*>(widget)->isReadOnly()) {
    return new ReadOnlyField(widget);
  }
  // A drawn picture of the display: an image, described by the text it shows.
  if (qobject_cast<DisplayPreview*>(object) != nullptr &&
      class_name == QLatin1String(DisplayPreview::staticMetaObject.className())) {
    return new QAccessibleWidget(widget, QAccessible::Graphic);
  }
  return nullptr;
}

}  // namespace

AccessibleNames::AccessibleNames(std::vector<QWidget*> roots, const LanguageSwitch& language,
                                 QObject* parent)
    : QObject(parent) {
  for (QWidget* root : roots) roots_.emplace_back(root);
  connect(&language, &LanguageSwitch::applied, this, &AccessibleNames::Apply);
  Apply();
}

void AccessibleNames::Apply() {
  for (const QPointer<QWidget>& root : roots_) {
    if (root.isNull()) continue;
    NameControl(*root);
    for (QWidget* control : root->findChildren<QWidget*>()) NameControl(*control);
  }
}

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&AccessibleInterfaceFor);
    return true;
  }();
  (void)installed;
}

}  // namespace vistrel
