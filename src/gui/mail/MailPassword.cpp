#include "mail/MailPassword.h"

#include "shell/Language.h"

#include <QInputDialog>

namespace ts::gui {

std::optional<QString> MailPassword(const TMailSource& source, const TLangList& texts, QWidget* parent)
{
    if (source.Kind != TMailSourceKind::Imap)
        return QString();
    bool ok = false;
    const QString account = source.User + QLatin1Char('@') + source.Server;
    QString password = QInputDialog::getText(parent, texts.GetText(QStringLiteral("2045")),
                                             FormatText(texts.GetText(QStringLiteral("3740")), {account}),
                                             QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

} // namespace ts::gui
