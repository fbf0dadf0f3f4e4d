#include "shell/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

int TAtomicFile::Open()
{
    temp_ = path_ + ".XXXXXX";
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0)
        return errno;
    fchmod(fd_, 0644);
    return 0;
}

int TAtomicFile::Write(std::string_view data)
{
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t wrote = write(fd_, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            const int error = errno;
            Discard();
            return error;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

int TAtomicFile::Commit()
{
    const bool flushed = fsync(fd_) == 0;
    int error = flushed ? 0 : errno;
    if (close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && rename(temp_.c_str(), path_.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temp_.c_str());
    return error;
}

void TAtomicFile::Discard()
{
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    unlink(temp_.c_str());
}

} // namespace ts
