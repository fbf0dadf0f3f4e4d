/*
 * Splits a byte count into whole kilobytes and two decimals and formats them with the default
 * QLocale, thousands grouping forced on. The number then goes into language text 21000.
 */
#include "widgets/SizeText.h"

#include "shell/Diverse.h"
#include "shell/Language.h"

#include <QLocale>

namespace ts::gui {

QString SizeText(const TLangList& texts, std::int64_t bytes)
{
    QLocale locale;
    // Thousands stay grouped even where the locale leaves them out by default (C).
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const std::int64_t hundredths = KilobyteHundredths(bytes);
    // Only the whole part carries the sign, and for -0.xx that part is 0, so the sign is added by
    // hand: -50 hundredths gives "-0.50". Each decimal is written on its own, so 5 hundredths
    // gives ".05".
    const std::int64_t fraction = hundredths < 0 ? -(hundredths % 100) : hundredths % 100;
    QString number = hundredths < 0 && hundredths > -100 ? locale.negativeSign() : QString();
    number += locale.toString(static_cast<qlonglong>(hundredths / 100)) + locale.decimalPoint()
        + locale.toString(static_cast<qlonglong>(fraction / 10)) + locale.toString(static_cast<qlonglong>(fraction % 10));
    return FormatText(texts.GetText(QStringLiteral("21000")), {number});
}

} // namespace ts::gui
