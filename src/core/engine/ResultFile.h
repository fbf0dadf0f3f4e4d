#pragma once
// The saved result file (".qbr"): the request line, the options line, a record
// count, then one record line per file that no action removed; CR LF line ends.

#include "shell/CoreError.h"

#include <cstddef>
#include <string>

namespace ts {

// The longest line a result file may hold. Real lines are far shorter (a path, a
// name, three music tags, a picture signature), but the member list of an archive
// with a few hundred thousand entries must still fit.
inline constexpr std::size_t kMaxResultLine = std::size_t{8} << 20;

// A result file that cannot be opened, read, written, or is no result file.
class EResultFileError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

} // namespace ts
