#pragma once
// How the window writes a size: kilobytes with two truncated decimals, the number in
// the interface language's locale (QLocale's default), the unit from the language file.

#include <QString>

#include <cstdint>

namespace ts {
class TLangList;
}

namespace ts::gui {

QString SizeText(const TLangList& texts, std::int64_t bytes);

} // namespace ts::gui
