#pragma once
// The key-value text of result files: runs of "<" key "=" value ">".
//
// Values in files we write are escaped (see EscapeValue) so that any byte
// sequence, "<", ">", ";" and line breaks included, survives a round trip.
// Files without the escape marker are read the old way, with the nesting rule.

#include <string>
#include <string_view>

namespace ts {

// The value of the first "<" key occurrence, read with nested "<" and ">" counted;
// empty when the key does not occur. Does not unescape.
std::string ReadKeyValue(std::string_view text, std::string_view key);

// True when the text holds "<" followed by the key.
bool HasKey(std::string_view text, std::string_view key);

// "<" key "=" value ">", the value written as given.
void AppendKeyValue(std::string& line, std::string_view key, std::string_view value);

// Percent-escapes "%", "<", ">", ";", CR and LF.
std::string EscapeValue(std::string_view value);
// Reverses EscapeValue; a "%" not followed by two hex digits stays as it is.
std::string UnescapeValue(std::string_view value);

// Floating value with up to 15 significant digits and "." (0 gives "0").
std::string FormatFloatValue(double value);
// Accepts "." or "," as the decimal separator; false when the text is no number.
bool ParseFloatValue(std::string_view text, double& value);
// Signed decimal integer, surrounding blanks allowed; false when the text is no number.
bool ParseInt64Value(std::string_view text, long long& value);

} // namespace ts
