#pragma once
// The words of a failure for the user: core's coded failures from the language files,
// with their paths and system messages as they are; any other failure in its own text.

#include "shell/CoreError.h"

#include <QString>

#include <exception>

namespace ts {
class TLangList;
}

namespace ts::gui {

// The language text id of the code; 0 for TErrorCode::Other, which has none.
int ErrorTextId(TErrorCode code);

QString ErrorText(const TLangList& texts, const TCodedText& reason);
QString ErrorText(const TLangList& texts, const std::exception& error);
// "?" for a failure that is no std::exception.
QString ErrorText(const TLangList& texts, std::exception_ptr failure);

} // namespace ts::gui
