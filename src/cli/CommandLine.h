#pragma once
// The command line of twinsifter-cli, parsed into what the engine needs.

#include "engine/SearchMethods.h"
#include "engine/SearchOptions.h"
#include "filter/SearchFilter.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ts::cli {

// Bad arguments: the message goes to stderr with the usage hint, exit code 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCommand { Find, Open, Help };

struct TCommandLine {
    TCommand Command = TCommand::Help;
    std::vector<std::string> Folders;  // absolute, for find
    std::vector<std::string> Excluded; // absolute, ending with "/"
    TMethodSet Methods;
    TSearchFilter Filter;
    TSearchOptions Options;
    std::string Archive;     // "zr" with --archives
    std::string LibraryFile; // --library
    std::string SavePath;
    std::string ResultPath; // for open
    bool Json = false;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();

} // namespace ts::cli
