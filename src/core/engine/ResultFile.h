#pragma once
// The saved result file (".qbr"): the request line, the options line, a record
// count, then one record line per file that no action removed; CR LF line ends.

#include <stdexcept>
#include <string>

namespace ts {

// A result file that cannot be opened, read, written, or is no result file.
class EResultFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ts
