/*
 * Builds rows of dialog buttons and marks controls that keep the Enter key, using a dynamic
 * property on the widget.
 */
#include "widgets/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ts::gui {

QHBoxLayout* DialogButtonRow(QWidget* dialog, std::initializer_list<std::pair<QPushButton**, const char*>> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (const auto& [field, name] : buttons) {
        auto* button = new QPushButton(dialog);
        button->setObjectName(QString::fromLatin1(name));
        // Only the first button in the list is default and autoDefault.
        button->setDefault(first);
        button->setAutoDefault(first);
        row->addWidget(button);
        *field = button;
        first = false;
    }
    return row;
}

namespace {

const char* const kKeepsEnterProperty = "keepsEnter";

} // namespace

void KeepEnter(QWidget* control) { control->setProperty(kKeepsEnterProperty, true); }

bool KeepsEnter(const QWidget* control) { return control->property(kKeepsEnterProperty).toBool(); }

} // namespace ts::gui
