/*
 * Turns failures into the user's text. A coded reason's parts, with any cause's text added after
 * them, fill the language text chosen by its code.
 */
#include "widgets/ErrorTexts.h"

#include "shell/Language.h"

#include <QStringList>

namespace ts::gui {

namespace {
// The texts follow the codes' order in two runs: 21011 to 21067, then from 21070 on.
constexpr int kFirstErrorTextId = 21010;
constexpr TErrorCode kSecondRun = TErrorCode::SkippedChangedWhileRead;
constexpr int kSecondRunTextId = 21070;
} // namespace

// For example, code 5, which comes before the second run, gives 21015; SkippedChangedWhileRead
// gives 21070, and the code after it gives 21071.
int ErrorTextId(TErrorCode code)
{
    if (code == TErrorCode::Other)
        return 0;
    if (code < kSecondRun)
        return kFirstErrorTextId + static_cast<int>(code);
    return kSecondRunTextId + static_cast<int>(code) - static_cast<int>(kSecondRun);
}

QString ErrorText(const TLangList& texts, const TCodedText& reason)
{
    QStringList parts;
    for (const std::string& part : reason.Parts)
        parts << QString::fromUtf8(part);
    // The cause is formatted by this same function and becomes the last argument.
    if (reason.Cause)
        parts << ErrorText(texts, *reason.Cause);
    // An uncoded reason is its first part as it is, or an empty string when it has no parts.
    if (reason.Code == TErrorCode::Other)
        return parts.value(0);
    return FormatText(texts.GetText(QString::number(ErrorTextId(reason.Code))), parts);
}

QString ErrorText(const TLangList& texts, const std::exception& error)
{
    return ErrorText(texts, TCodedText::Of(error));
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
