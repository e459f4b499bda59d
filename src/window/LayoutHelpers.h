#pragma once
// Small factories for the window's controls: each gets its object name (the name the handlers
// and the tests use) and its parent, which owns it.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace vistrel {

template <typename T, typename... Args>
T* Named(const char* name, Args&&... args) {
  T* widget = new T(std::forward<Args>(args)...);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

inline QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  return Named<QPushButton>(name, QString::fromUtf8(caption), parent);
}

inline QLabel* MakeLabel(const char* name, const char* caption, QWidget* parent) {
  return Named<QLabel>(name, QString::fromUtf8(caption), parent);
}

// Every list of the window is fixed: the operator picks an entry and cannot type.
inline QComboBox* MakeList(const char* name, QWidget* parent) {
  QComboBox* list = Named<QComboBox>(name, parent);
  list->setEditable(false);
  return list;
}

}  // namespace vistrel
