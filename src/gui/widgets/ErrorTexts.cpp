#include "widgets/ErrorTexts.h"

#include "shell/Language.h"

#include <QStringList>

namespace ts::gui {

namespace {
// The texts follow the codes' order from here on.
constexpr int kFirstErrorTextId = 21010;
} // namespace

int ErrorTextId(TErrorCode code)
{
    return code == TErrorCode::Other ? 0 : kFirstErrorTextId + static_cast<int>(code);
}

QString ErrorText(const TLangList& texts, const TCodedText& reason)
{
    QStringList parts;
    for (const std::string& part : reason.Parts)
        parts << QString::fromUtf8(part);
    if (reason.Code == TErrorCode::Other)
        return parts.value(0);
    return FormatText(texts.GetText(QString::number(ErrorTextId(reason.Code))), parts);
}

QString ErrorText(const TLangList& texts, const std::exception& error)
{
    const auto* coded = dynamic_cast<const ECoreError*>(&error);
    return coded != nullptr ? ErrorText(texts, coded->Reason) : QString::fromUtf8(error.what());
}

QString ErrorText(const TLangList& texts, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return ErrorText(texts, error);
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace ts::gui
