/*
 * Writes a whole file by creating a randomly named sibling, writing all of it, syncing and closing
 * it, and renaming it over the target. Open, Write and Commit are to be called in that order, and
 * they share fd_ and temp_. Discard, which the destructor also runs, closes and removes the
 * temporary file whenever a descriptor is still open.
 */
#include "shell/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace ts {

int TAtomicFile::Open()
{
    // Not mkstemp: its mode 0600 would need an fchmod, and the only way to learn the
    // umask for that changes it for every thread. Created with 0666, the file gets
    // exactly the permissions the user's umask allows.
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    // The upper bound drops the terminating NUL: 62 letters give indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = path_ + ".";
        for (int i = 0; i < 6; ++i)
            temp_ += letters[pick(random)];
        // O_EXCL makes an existing name fail with EEXIST, and the loop then draws another name, up
        // to 100 times.
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TAtomicFile::Write(std::string_view data)
{
    // Partial writes continue from where they stopped, and EINTR retries. Any other error discards
    // the temporary file.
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
    // fd_ is cleared before the rename, so the destructor neither closes it twice nor removes the
    // renamed file after a success.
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

int WriteWholeFile(const std::string& path, std::string_view data)
{
    // A failed step skips the later ones, and the destructor removes the temporary file.
    TAtomicFile file(path);
    int error = file.Open();
    if (error == 0)
        error = file.Write(data);
    if (error == 0)
        error = file.Commit();
    return error;
}

} // namespace ts
