/*
 * Makes a rich-text label whose single link re-emits as clicked, so it serves as a keyboard- and
 * mouse-usable button.
 */
#include "app/LinkLabel.h"

namespace ts::gui {

TLinkLabel::TLinkLabel(const char* name, QWidget* parent) : QLabel(parent)
{
    setObjectName(QString::fromLatin1(name));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, &TLinkLabel::clicked);
}

void TLinkLabel::SetLinkText(const QString& text)
{
    // The href is a placeholder; only the activation is used.
    setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
}

} // namespace ts::gui
