#pragma once
// The password of a mail account, for the command line: asked for on the terminal
// without echo, or read from a file. Never taken from an argument, where every user
// of the machine could read it in the process list.

#include <string>

namespace ts::cli {

// Asks on the controlling terminal with echo off; std::runtime_error when there is
// no terminal to ask on.
std::string AskPassword(const std::string& prompt);

// The first line of the file without its line end; std::runtime_error when it cannot
// be read. A file that others may read is used, with a warning on stderr.
std::string ReadPasswordFile(const std::string& path);

} // namespace ts::cli
