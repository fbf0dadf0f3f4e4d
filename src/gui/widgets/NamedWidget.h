#pragma once
// Widgets are found by their given control names (tests, language tables): every
// control is created with its objectName.

#include <QMenu>
#include <QString>
#include <QWidget>

namespace ts::gui {

template <typename T>
T* Named(const char* name, QWidget* parent = nullptr)
{
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A menu entry whose text the language sets later.
inline QAction* MenuItem(QMenu* menu, const char* name)
{
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace ts::gui
