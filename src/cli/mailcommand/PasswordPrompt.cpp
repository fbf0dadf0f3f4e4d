/*
 * Gets an account password from the controlling terminal or from the first line of a file.
 * AskPassword opens /dev/tty itself and hides typing with a TNoEcho, which restores the saved
 * settings when it goes out of scope. It reads one byte at a time up to the newline, and the
 * descriptor is closed on every path. Both readers pass their line through WithoutLineEnd.
 */
#include "PasswordPrompt.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ts::cli {
namespace {

// The terminal with echo off for as long as the object lives.
class TNoEcho {
public:
    explicit TNoEcho(int fd) : fd_(fd)
    {
        if (tcgetattr(fd_, &saved_) != 0)
            throw std::runtime_error("the terminal cannot hide the password");
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL keeps the newline echoed, so the cursor moves on after the hidden password.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH also drops input typed before the prompt.
        tcsetattr(fd_, TCSAFLUSH, &quiet);
    }
    ~TNoEcho() { tcsetattr(fd_, TCSAFLUSH, &saved_); }
    TNoEcho(const TNoEcho&) = delete;
    TNoEcho& operator=(const TNoEcho&) = delete;

private:
    int fd_;
    termios saved_{};
};

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

std::string AskPassword(const std::string& prompt)
{
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("no terminal to ask for the password on; give it with --password-file FILE");
    std::string line;
    try {
        const TNoEcho noEcho(fd);
        if (write(fd, prompt.data(), prompt.size()) < 0)
            throw std::runtime_error("the password prompt cannot be shown");
        char c = 0;
        ssize_t got = 0;
        // End of input stops the loop too, and what was typed up to then is the password.
        while ((got = read(fd, &c, 1)) == 1 && c != '\n')
            line.push_back(c);
        if (got < 0)
            throw std::runtime_error(errno == EINTR ? "stopped while asking for the password"
                                                    : "the password cannot be read from the terminal");
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return WithoutLineEnd(line);
}

std::string ReadPasswordFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line))
        throw std::runtime_error("the password file " + path + " cannot be read");
    struct stat status {};
    // Warns only when stat succeeds and the group or other read bits are set; the password is used
    // either way.
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        std::cerr << "warning: other users may read the password file " << path << " (chmod 600 it)\n";
    return WithoutLineEnd(line);
}

} // namespace ts::cli
