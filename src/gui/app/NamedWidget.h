#pragma once
// Widgets are found by their given control names (tests, language tables): every
// control is created with its objectName.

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

} // namespace ts::gui
