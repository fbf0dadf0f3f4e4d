#pragma once
// Writing a file through a temporary file beside it, renamed into place only when all
// of it is written and flushed, so a failed write never leaves half a file in place of
// a good one. Each step returns 0 or the errno of its failure; after a failure, and
// when Commit is never reached, the temporary file is removed. The file gets the
// permissions that the user's umask leaves of rw-rw-rw-.

#include <string>
#include <string_view>

namespace ts {

class TAtomicFile {
public:
    explicit TAtomicFile(std::string path) : path_(std::move(path)) {}
    ~TAtomicFile() { Discard(); }
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    int Open();
    int Write(std::string_view data);
    int Commit();

private:
    void Discard();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
};

// The whole file at once, as above: 0 or the errno of the step that failed.
int WriteWholeFile(const std::string& path, std::string_view data);

} // namespace ts
