#pragma once
// The command line of twinsifter-cli, parsed into what the engine needs.

#include "CacheCommand.h"
#include "CommandErrors.h"
#include "MailSource.h"

#include "engine/SearchMethods.h"
#include "engine/SearchOptions.h"
#include "filter/SearchFilter.h"
#include "mail/MailAction.h"
#include "mail/MailMarks.h"
#include "results/FileActions.h"
#include "results/MarkerRules.h"
#include "results/MovedFiles.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts::cli {

enum class TCommand { Find, Copies, Open, Restore, Mail, Cache, Help, Version };

// Automatic marking: which file stays in each group, what must not be marked.
struct TMarkRequest {
    std::optional<TKeepRule> Keep;
    std::vector<std::string> ProtectedFolders; // absolute, ending with "/"
    std::vector<std::string> ProtectedExtensions;
    TMethodSet Methods; // empty: every method searched
};

// What is done with the marked files, and with a moved-files folder.
struct TActionRequest {
    std::optional<TFileAction> Action;
    std::string Target; // for move and copy: absolute, ending with "/"
    TLinkKind Link = TLinkKind::SharedBlocks;
    bool DryRun = false;
    bool AllowWholeGroup = false;
    TRestoreOptions Restore;
};

// The mail command: the store, the folders, the criteria, marking and the action.
struct TMailCommandLine {
    TMailSource Source;
    std::vector<std::string> Folders; // folder paths as the store lists them: "/Archive"
    TMailCriteria Criteria;
    std::optional<TMailKeep> Keep;
    std::optional<TMailMode> Action;
    bool DryRun = false;
};

struct TCommandLine {
    TCommand Command = TCommand::Help;
    std::vector<std::string> Folders;  // absolute, for find and copies
    std::vector<std::string> CopiesOf; // absolute files and folders, for copies
    std::vector<std::string> Excluded; // absolute, ending with "/"
    TMethodSet Methods;
    TSearchFilter Filter;
    TSearchOptions Options;
    std::string Archive;     // "zr" with --archives
    std::string LibraryFile; // --library
    std::string SavePath;
    std::string ResultPath; // for open
    std::string ExportPath;  // csv, txt or html
    std::string MovedFolder; // for restore: absolute, ending with "/"
    TMarkRequest Mark;
    TActionRequest Act;
    TMailCommandLine Mail;
    bool Json = false;
    bool Strict = false; // a search that skipped paths exits with 3
    bool NoCache = false;  // the fingerprint store is neither read nor written
    std::string CacheFile; // the fingerprint store's file; empty: the default place
    TCacheCommandLine Cache;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The name of a search method on the command line: "content", "image", ...
const char* MethodName(int method);

const char* UsageText();

} // namespace ts::cli
