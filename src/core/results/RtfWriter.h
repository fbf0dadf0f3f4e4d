#pragma once
// A report as rich text (RTF 1.x), so that word processors open it with its letters,
// colours and styles. Non-ASCII characters are written as \uN? escapes.

#include <ostream>
#include <string>
#include <vector>

namespace ts {

struct TRichLine {
    std::string Text; // UTF-8
    bool Red = false; // a failure; otherwise the normal text colour
    bool Bold = false;
    bool Underline = false;
    int PointSize = 0; // 0: the normal size
};

void WriteRtf(const std::vector<TRichLine>& lines, std::ostream& out);

} // namespace ts
