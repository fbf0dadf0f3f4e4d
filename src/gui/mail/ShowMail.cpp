/*
 * Builds a read-only viewer for one mail: the subject becomes the window title and the body fills
 * a plain text box that covers the whole dialog.
 */
#include "mail/ShowMail.h"

#include "widgets/NamedWidget.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ts::gui {

TfrmShowMail::TfrmShowMail(const QString& subject, const QString& body, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowMail"));
    setWindowTitle(subject);
    resize(524, 370);
    memMain_ = Named<QPlainTextEdit>("memMain", this);
    memMain_->setReadOnly(true);
    // No wrapping, with both scroll bars always shown, so long lines keep their layout.
    memMain_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMain_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMain_->setPlainText(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memMain_);
}

} // namespace ts::gui
