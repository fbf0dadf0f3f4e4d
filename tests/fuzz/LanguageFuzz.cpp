// The language file reader, and the lookup and formatting of what it read.

#include "FuzzInput.h"
#include "shell/Language.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ts::fuzz::TFuzzFile file(".qbl");
    ts::TLang language(QString::fromStdString(file.Write(data, size)));
    for (const ts::TLangItem& item : language.Items) {
        const QString text = language.Find(item.Name);
        ts::FormatText(text, {QStringLiteral("a"), QStringLiteral("b")});
    }
    return 0;
}
