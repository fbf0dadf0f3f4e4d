/*
 * Turns the arguments after the program name into a TCommandLine, refusing bad or conflicting
 * input with EUsageError. ParseCommandLine reads the command word and hands mail and cache to
 * their own parsers. For the other commands it reads options through TArgumentReader, which also
 * splits "--option=VALUE", and offers each one in turn to the --json and --help checks, the
 * restore or result options, --of for copies and the search options; anything else without a
 * leading dash is positional. Once all are read, the options that depend on each other and on the
 * positional arguments are checked.
 */
#include "CommandLine.h"

#include "engine/KeyValueText.h"
#include "results/ResultExport.h"
#include "shell/DateTime.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"

#include <filesystem>
#include <map>
#include <optional>

namespace ts::cli {

namespace {

namespace fs = std::filesystem;

// The search method names in method order: method m is at index m - 1, which MethodName and
// ParseMethods rely on.
const char* const kMethodNames[] = {"content", "image", "music", "property", "empty", "unreadable"};

// The absolute, lexically normalized path: with the current folder /home/x, "a/../b" becomes
// "/home/x/b"; symbolic links are not resolved.
std::string Absolute(const std::string& path)
{
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

// Throws when ParseInt64Value rejects the text or the value lies outside low to high, both ends
// included; the message names the option and the range.
long long ParseNumber(const std::string& option, const std::string& text, long long low, long long high)
{
    long long value = 0;
    if (!ParseInt64Value(text, value) || value < low || value > high)
        throw EUsageError(option + ": expected a whole number from " + std::to_string(low) + " to "
                          + std::to_string(high) + ", got \"" + text + "\"");
    return value;
}

// Reads a comma-separated list of method names or numbers, trimming blanks around each item; an
// empty item, as in an empty list or "content,", has no match and throws.
TMethodSet ParseMethods(const std::string& option, const std::string& list)
{
    TMethodSet methods;
    std::size_t start = 0;
    // The loop runs once more after the last comma, so the item that follows it is read even when
    // it is empty.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name(TrimBlanks(std::string_view(list).substr(start, end - start)));
        int method = 0;
        // A name or its method number matches: "image" and "2" pick the same method.
        for (int m = kFirstMethod; m <= kLastMethod; ++m)
            if (name == kMethodNames[m - 1] || name == std::to_string(m))
                method = m;
        if (method == 0)
            throw EUsageError(option + ": unknown method \"" + name + "\"");
        methods.Include(method);
        start = end + 1;
    }
    return methods;
}

// ">N", "<N", "=N" or "N-M", in kilobytes.
void ParseSize(const std::string& text, TSearchFilter& filter)
{
    // The largest 32-bit signed value, the upper end of every size in kilobytes.
    constexpr long long kMaxKb = 2147483647;
    filter.SizeOn = true;
    if (!text.empty() && (text[0] == '>' || text[0] == '<' || text[0] == '=')) {
        // SizeCompare gets 0 for ">", 1 for "<" and 2 for "=", and 3 for a range below.
        filter.SizeCompare = text[0] == '>' ? 0 : (text[0] == '<' ? 1 : 2);
        filter.SizeFirst = ParseNumber("--size", text.substr(1), 0, kMaxKb);
        return;
    }
    // The first dash splits a range, so "10-20" gives 10 and 20; a leading dash leaves an empty
    // lower end, which ParseNumber refuses.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        throw EUsageError("--size: expected >N, <N, =N or N-M (kilobytes), got \"" + text + "\"");
    filter.SizeCompare = 3;
    filter.SizeFirst = ParseNumber("--size", text.substr(0, dash), 0, kMaxKb);
    filter.SizeLast = ParseNumber("--size", text.substr(dash + 1), 0, kMaxKb);
    // Equal ends, as in "5-5", are allowed.
    if (filter.SizeFirst > filter.SizeLast)
        throw EUsageError("--size: the range " + text + " is empty");
}

// YYYY-MM-DD, optionally followed by "T" or a blank and HH:MM[:SS]. A date without a
// time ends the day when it is an upper bound.
double ParseDate(const std::string& option, const std::string& text, bool upperBound)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int consumed = 0;
    // %n stores how much the date used without counting as a field, so fields is 3 for a date
    // alone and 6 or 7 with a time; "2024-05-31T18:30" fills year to minute, 6 fields, and second
    // stays 0.
    const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d", &year, &month, &day, &consumed,
                                   &separator, &hour, &minute, &second);
    // A date alone must be the whole text; any character after it fills separator and makes fields
    // 4, which fits neither form.
    const bool dateOnly = fields == 3 && static_cast<std::size_t>(consumed) == text.size();
    // The time may follow a "T" or a blank; seconds are optional.
    const bool withTime = fields >= 6 && (separator == 'T' || separator == ' ');
    if ((!dateOnly && !withTime) || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 59)
        throw EUsageError(option + ": expected a date like 2024-05-31 or 2024-05-31T18:30, got \"" + text + "\"");
    // An upper bound given as a date alone covers that whole day, through EndOfDay; a lower bound
    // starts at midnight.
    if (dateOnly && upperBound)
        return EndOfDay(year, month, day);
    return MakeDateTime(year, month, day, hour, minute, second);
}

// Only r and h are accepted, in any order and repeated; an empty value passes and the caller still
// turns the attribute filter on.
std::string ParseAttributes(const std::string& option, const std::string& text)
{
    for (const char c : text)
        if (c != 'r' && c != 'h')
            throw EUsageError(option + ": attributes are letters r (read-only) and h (hidden), got \"" + text + "\"");
    return text;
}

// Options take their value as the next argument or joined by "=": "--size >5" or "--size=>5".
class TArgumentReader {
public:
    // Keeps a reference to the arguments, which must outlive the reader.
    explicit TArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
    // A value split off the last argument still counts as unread, so the caller's loop calls
    // TakeOption once more and it refuses that value.
    bool AtEnd() const { return !joined_ && next_ >= arguments_.size(); }
    // The next argument as it is.
    const std::string& Take() { return arguments_[next_++]; }
    // The next argument, an option given as "--option=VALUE" as "--option", its value
    // kept for Value(). The value an option before it was given must have been taken.
    std::string TakeOption()
    {
        // E.g. "--dry-run=yes" returns "--dry-run" and keeps "yes"; --dry-run reads no value, so
        // the next TakeOption, or the one AtEnd forces at the end, throws here naming
        // "--dry-run=yes".
        RefuseUntakenValue();
        std::string argument = Take();
        const std::size_t equals = argument.find('=');
        // Only long options split, and only at an "=" after at least one name letter: "--a=x"
        // splits, "--=x" and "-s=x" stay whole.
        if (argument.starts_with("--") && equals != std::string::npos && equals > 2) {
            joined_ = argument.substr(equals + 1);
            argument.resize(equals);
            option_ = argument;
        }
        return argument;
    }
    // A joined value is used once and cleared; otherwise the next argument is taken as it is, even
    // when it starts with a dash.
    std::string Value(const std::string& option)
    {
        if (joined_) {
            std::string value = std::move(*joined_);
            joined_.reset();
            return value;
        }
        if (next_ >= arguments_.size())
            throw EUsageError(option + " needs a value");
        return Take();
    }

private:
    void RefuseUntakenValue() const
    {
        if (joined_)
            throw EUsageError(option_ + " takes no value, got \"" + option_ + "=" + *joined_ + "\"");
    }

    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
    // The value cut from the current "--option=VALUE" until Value takes it; option_ keeps the
    // option for the error message.
    std::optional<std::string> joined_;
    std::string option_;
};

// The options of a search: methods, filter, comparison.
bool ParseSearchOption(const std::string& argument, TArgumentReader& reader, TCommandLine& line)
{
    // The comparison options: percentages with their lowest value, and switches.
    TSearchOptions& options = line.Options;
    // Each percentage option writes straight into its field of line.Options and accepts Lowest to
    // 100.
    struct TPercent {
        std::int32_t* Field;
        long long Lowest;
    };
    // The maps are built on each call and point into this line's options, so their pointers are
    // valid only during the call.
    const std::map<std::string, TPercent> percents = {
        {"--name-percent", {&options.FilePropertyNamePercent, 20}},
        {"--ext-percent", {&options.FilePropertyExtPercent, 20}},
        {"--artist-percent", {&options.MusicTagArtistPercent, 50}},
        {"--title-percent", {&options.MusicTagSongPercent, 20}},
    };
    struct TFlag {
        bool* Field;
        bool Value;
    };
    // Each switch sets its field to the fixed Value: six of them turn a comparison off,
    // --duplicate-folders turns one on.
    const std::map<std::string, TFlag> flags = {
        {"--no-name", {&options.UseFilePropertyName, false}},
        {"--no-ext", {&options.UseFilePropertyExt, false}},
        {"--no-size", {&options.UseFilePropertySize, false}},
        {"--no-artist", {&options.UseMusicTagArtist, false}},
        {"--no-title", {&options.UseMusicTagSong, false}},
        {"--any-album", {&options.UseMusicTagAlbumDiffer, false}},
        {"--duplicate-folders", {&options.SearchForDuplicateFolders, true}},
    };

    TSearchFilter& filter = line.Filter;
    // Assigned, not added: the last --methods wins and replaces the default content method;
    // --exclude folders are stored absolute with a trailing slash.
    if (argument == "--methods")
        line.Methods = ParseMethods(argument, reader.Value(argument));
    else if (argument == "--exclude")
        line.Excluded.push_back(IncludeTrailingSlash(Absolute(reader.Value(argument))));
    else if (argument == "--include-mask") {
        // Either mask list turns the mask filter on; ParseCommandLine checks the masks through
        // Validate once every option is read.
        filter.MaskOn = true;
        filter.IncludeMasks = reader.Value(argument);
    } else if (argument == "--exclude-mask") {
        filter.MaskOn = true;
        filter.ExcludeMasks = reader.Value(argument);
    } else if (argument == "--size")
        ParseSize(reader.Value(argument), filter);
    else if (argument == "--date-kind") {
        const std::string kind = reader.Value(argument);
        if (kind != "modified" && kind != "created" && kind != "accessed")
            throw EUsageError("--date-kind: expected modified, created or accessed, got \"" + kind + "\"");
        // DateKind gets 0 for modified, 1 for created and 2 for accessed.
        filter.DateKind = kind == "modified" ? 0 : (kind == "created" ? 1 : 2);
    } else if (argument == "--date-from") {
        filter.DateOn = true;
        // Either bound alone turns the date filter on; the other keeps its default.
        filter.DateFrom = ParseDate(argument, reader.Value(argument), false);
    } else if (argument == "--date-to") {
        filter.DateOn = true;
        filter.DateTo = ParseDate(argument, reader.Value(argument), true);
    } else if (argument == "--attr-include") {
        filter.AttrOn = true;
        filter.IncludeAttrs = ParseAttributes(argument, reader.Value(argument));
    } else if (argument == "--attr-exclude") {
        filter.AttrOn = true;
        filter.ExcludeAttrs = ParseAttributes(argument, reader.Value(argument));
    } else if (const auto percent = percents.find(argument); percent != percents.end())
        *percent->second.Field = static_cast<std::int32_t>(
            ParseNumber(argument, reader.Value(argument), percent->second.Lowest, 100));
    else if (const auto flag = flags.find(argument); flag != flags.end())
        *flag->second.Field = flag->second.Value;
    else if (argument == "--archives")
        line.Archive = "zr";
    else if (argument == "--library")
        line.LibraryFile = Absolute(reader.Value(argument));
    else if (argument == "--strict")
        line.Strict = true;
    else if (argument == "--no-cache")
        line.NoCache = true;
    else if (argument == "--cache-file")
        line.CacheFile = reader.Value(argument);
    else
        return false;
    // false lets the caller try the other option groups, or report the option as unknown.
    return true;
}

// The option word for each link kind; "reflink" gives SharedBlocks.
TLinkKind ParseLinkKind(const std::string& text)
{
    if (text == "reflink")
        return TLinkKind::SharedBlocks;
    if (text == "hard")
        return TLinkKind::Hard;
    if (text == "symbolic")
        return TLinkKind::Symbolic;
    if (text == "symbolic-relative")
        return TLinkKind::SymbolicRelative;
    throw EUsageError("--link: expected reflink, hard, symbolic or symbolic-relative, got \"" + text + "\"");
}

// Maps the --keep word to its rule; an unknown word throws with the full list of words.
TKeepRule ParseKeepRule(const std::string& text)
{
    const std::map<std::string, TKeepRule> rules = {
        {"oldest", TKeepRule::OldestCreated},          {"newest", TKeepRule::NewestCreated},
        {"oldest-modified", TKeepRule::OldestModified}, {"newest-modified", TKeepRule::NewestModified},
        {"smallest", TKeepRule::Smallest},              {"largest", TKeepRule::Largest},
    };
    const auto rule = rules.find(text);
    if (rule == rules.end())
        throw EUsageError("--keep: expected oldest, newest, oldest-modified, newest-modified, smallest or "
                          "largest, got \"" + text + "\"");
    return rule->second;
}

// ".jpg", "jpg" or "(none)" for the files without an extension.
std::string ParseExtension(const std::string& text)
{
    // "(none)" stands for the files without an extension and is kept as it is.
    if (text == "(none)")
        return text;
    // A missing dot is added, so "jpg" becomes ".jpg"; "." alone, an empty value and anything with
    // a slash are refused.
    const std::string extension = text.starts_with('.') ? text : "." + text;
    if (extension.size() < 2 || extension.find('/') != std::string::npos)
        throw EUsageError("--protect-ext: expected an extension like .jpg or (none), got \"" + text + "\"");
    return extension;
}

// Options of find and open: marking, acting on the marks, writing the result.
bool ParseResultOption(const std::string& argument, TArgumentReader& reader, TCommandLine& line)
{
    TMarkRequest& mark = line.Mark;
    TActionRequest& act = line.Act;
    // At most one action per command line; a second one, even the same, throws.
    const auto setAction = [&](TFileAction action) {
        if (act.Action)
            throw EUsageError("give only one of --delete, --trash, --move-to, --copy-to and --link");
        act.Action = action;
    };
    if (argument == "--keep")
        mark.Keep = ParseKeepRule(reader.Value(argument));
    else if (argument == "--protect") {
        // The folder is made absolute and ends with a slash, like the --exclude folders.
        const std::string folder = IncludeTrailingSlash(Absolute(reader.Value(argument)));
        // A mistyped folder would protect nothing without a word.
        if (!IsFolder(folder))
            throw EUsageError("--protect: no such folder: " + folder);
        mark.ProtectedFolders.push_back(folder);
    }
    else if (argument == "--protect-ext")
        mark.ProtectedExtensions.push_back(ParseExtension(reader.Value(argument)));
    else if (argument == "--keep-method") {
        // Added to the methods marked so far, so repeated --keep-method options accumulate, and
        // each may list several methods.
        const TMethodSet methods = ParseMethods(argument, reader.Value(argument));
        for (int m = kFirstMethod; m <= kLastMethod; ++m)
            if (methods.Contains(m))
                mark.Methods.Include(m);
    } else if (argument == "--delete")
        setAction(TFileAction::Delete);
    else if (argument == "--trash")
        setAction(TFileAction::Trash);
    else if (argument == "--link") {
        setAction(TFileAction::Link);
        // The action is set before the kind is read, so a second action throws before its value is
        // taken.
        act.Link = ParseLinkKind(reader.Value(argument));
    } else if (argument == "--move-to" || argument == "--copy-to") {
        // --move-to and --copy-to share the target field, which is absolute and ends with a slash.
        setAction(argument == "--move-to" ? TFileAction::Move : TFileAction::Copy);
        act.Target = IncludeTrailingSlash(Absolute(reader.Value(argument)));
    } else if (argument == "--dry-run")
        act.DryRun = true;
    else if (argument == "--allow-whole-group")
        act.AllowWholeGroup = true;
    else if (argument == "--export") {
        line.ExportPath = reader.Value(argument);
        // A name that ExportKindOfName takes for a result file is refused; those are written with
        // --save.
        if (ExportKindOfName(line.ExportPath) == TExportKind::ResultFile)
            throw EUsageError("--export: the name must end with .csv, .txt or .html, got \"" + line.ExportPath + "\"");
    } else if (argument == "--save")
        line.SavePath = reader.Value(argument);
    else
        return false;
    return true;
}

// Restore options take no values; true when the argument was one of them.
bool ParseRestoreOption(const std::string& argument, TActionRequest& act)
{
    if (argument == "--no-create-folders")
        act.Restore.CreateFolders = false;
    else if (argument == "--no-replace")
        act.Restore.Replace = false;
    else if (argument == "--unlisted")
        act.Restore.Unlisted = true;
    else if (argument == "--dry-run")
        act.DryRun = true;
    else
        return false;
    return true;
}

// "/Archive/2023" from "Archive/2023/" and the like.
std::string MailFolderPath(const std::string& text)
{
    // A leading slash is added and trailing ones removed; "/" alone stays as it is.
    std::string path = text.starts_with('/') ? text : "/" + text;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Mail options: the source options go first to ParseMailSourceOption, given a callback that reads
// the option's value from the reader.
bool ParseMailOption(const std::string& argument, TArgumentReader& reader, TMailCommandLine& mail)
{
    const auto setAction = [&](TMailMode mode) {
        if (mail.Action)
            throw EUsageError("give only one of --delete and --prefix");
        mail.Action = mode;
    };
    if (ParseMailSourceOption(argument, [&] { return reader.Value(argument); }, mail.Source))
        return true;
    if (argument == "--folder")
        mail.Folders.push_back(MailFolderPath(reader.Value(argument)));
    else if (argument == "--subject")
        mail.Criteria.CompareSubject = true;
    else if (argument == "--body")
        mail.Criteria.CompareBody = true;
    else if (argument == "--keep") {
        const std::string rule = reader.Value(argument);
        if (rule != "newest" && rule != "oldest")
            throw EUsageError("--keep: expected newest or oldest, got \"" + rule + "\"");
        mail.Keep = rule == "newest" ? TMailKeep::Newest : TMailKeep::Oldest;
    } else if (argument == "--delete")
        setAction(TMailMode::Delete);
    else if (argument == "--prefix")
        setAction(TMailMode::Prefix);
    else if (argument == "--dry-run")
        mail.DryRun = true;
    else
        return false;
    return true;
}

// The mail command has its own loop: every argument must be an option, and its rules are checked
// once all are read.
TCommandLine ParseMailCommand(TArgumentReader& reader)
{
    TCommandLine line;
    line.Command = TCommand::Mail;
    TMailCommandLine& mail = line.Mail;
    // Without --subject or --body both criteria apply.
    mail.Criteria = TMailCriteria{false, false};
    // The help option returns at once, so options after it are not checked.
    while (!reader.AtEnd()) {
        const std::string argument = reader.TakeOption();
        if (argument == "--json")
            line.Json = true;
        else if (argument == "--help" || argument == "-h") {
            line.Command = TCommand::Help;
            return line;
        } else if (!ParseMailOption(argument, reader, mail)) {
            if (argument.starts_with("-"))
                throw EUsageError("unknown option \"" + argument + "\"");
            throw EUsageError("mail takes no folder names; give the store with --maildir, --mbox or --imap");
        }
    }
    // The mail source is checked by CheckMailSource before the other rules.
    CheckMailSource(mail.Source);
    // Both criteria start false so that this test tells whether --subject or --body was given;
    // TMailCriteria{} then brings back the defaults.
    if (!mail.Criteria.CompareSubject && !mail.Criteria.CompareBody)
        mail.Criteria = TMailCriteria{};
    // Marking needs a keep rule, so an action without --keep is refused.
    if (mail.Action && !mail.Keep)
        throw EUsageError("an action needs --keep newest|oldest, which marks the mails it acts on");
    // A dry run without an action would report nothing, so it is refused.
    if (mail.DryRun && !mail.Action)
        throw EUsageError("--dry-run needs --delete or --prefix");
    return line;
}

// Options that only make sense together with others.
void CheckResultOptions(const TCommandLine& line)
{
    // Runs for find, copies and open once every option is read, so the order of the options on the
    // line does not matter.
    const TMarkRequest& mark = line.Mark;
    const TActionRequest& act = line.Act;
    // Without --keep nothing is marked, so an action, --protect, --protect-ext and --keep-method
    // are all refused.
    if (!mark.Keep) {
        if (act.Action)
            throw EUsageError("an action needs --keep RULE, which marks the files it acts on");
        if (!mark.ProtectedFolders.empty() || !mark.ProtectedExtensions.empty() || !mark.Methods.Empty())
            throw EUsageError("--protect, --protect-ext and --keep-method need --keep RULE");
    }
    // The action refinements are refused without an action, even when --keep is given.
    if (!act.Action && (act.DryRun || act.AllowWholeGroup))
        throw EUsageError("--dry-run and --allow-whole-group need --delete, --trash, --move-to, --copy-to or --link");
    // Only find and copies search, so only there can --keep-method be compared with the searched
    // methods.
    if (line.Command == TCommand::Find || line.Command == TCommand::Copies)
        for (int m = kFirstMethod; m <= kLastMethod; ++m)
            if (mark.Methods.Contains(m) && !line.Methods.Contains(m))
                throw EUsageError(std::string("--keep-method: the method \"") + MethodName(m)
                                  + "\" is not searched (see --methods)");
}

} // namespace

const char* MethodName(int method)
{
    // method must lie from kFirstMethod to kLastMethod; the index is not checked here.
    return kMethodNames[method - 1];
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    // Content is searched by default; --methods replaces this set instead of adding to it.
    line.Methods.Include(smContent);
    TArgumentReader reader(arguments);
    if (reader.AtEnd())
        throw EUsageError("no command given");
    const std::string command = reader.Take();
    // Help as the command word returns at once, without reading or checking the arguments after
    // it.
    if (command == "--help" || command == "-h" || command == "help")
        return line;
    if (command == "--version") {
        line.Command = TCommand::Version;
        return line;
    }
    // find, copies, open and restore share the loop below; mail and cache return from this chain
    // with their own parsers.
    if (command == "find")
        line.Command = TCommand::Find;
    else if (command == "copies")
        line.Command = TCommand::Copies;
    else if (command == "open")
        line.Command = TCommand::Open;
    else if (command == "restore")
        line.Command = TCommand::Restore;
    else if (command == "mail")
        return ParseMailCommand(reader);
    else if (command == "cache") {
        line.Command = TCommand::Cache;
        // Cache gets every argument after its word and leaves the reader alone, which has taken
        // only the command.
        line.Cache = ParseCacheCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        return line;
    }
    else
        throw EUsageError("unknown command \"" + command + "\"");

    std::vector<std::string> positional;
    // Each argument is offered to the groups in a fixed order and the first that matches takes it:
    // --json, help, "--", restore or result options, --of for copies, then search options for find
    // and copies only, so open knows no search option. Only the one argument after "--" is kept as
    // it is, dash or not, and "--" at the end is kept itself. A lone "-" is positional, not an
    // option.
    while (!reader.AtEnd()) {
        const std::string argument = reader.TakeOption();
        if (argument == "--json")
            line.Json = true;
        else if (argument == "--help" || argument == "-h") {
            line.Command = TCommand::Help;
            return line;
        } else if (argument == "--")
            positional.push_back(reader.AtEnd() ? argument : reader.Take());
        else if (line.Command == TCommand::Restore ? ParseRestoreOption(argument, line.Act)
                                                    : ParseResultOption(argument, reader, line))
            continue;
        else if (line.Command == TCommand::Copies && argument == "--of") {
            // The --of path must exist now; it is stored absolute.
            const std::string path = reader.Value(argument);
            if (!PathExists(path))
                throw EUsageError("--of: no such file or folder: " + path);
            line.CopiesOf.push_back(Absolute(path));
        } else if ((line.Command == TCommand::Find || line.Command == TCommand::Copies)
                   && ParseSearchOption(argument, reader, line))
            continue;
        else if (argument.starts_with("-") && argument.size() > 1)
            throw EUsageError("unknown option \"" + argument + "\"");
        else
            positional.push_back(argument);
    }

    if (line.Command == TCommand::Restore) {
        // Restore ends here, before the result checks, with its one folder absolute and ending in
        // a slash.
        if (positional.size() != 1)
            throw EUsageError("restore needs exactly one folder of moved files");
        line.MovedFolder = IncludeTrailingSlash(Absolute(positional.front()));
        return line;
    }
    // Checked before the command-specific rules, so open's marking and action options are checked
    // too.
    CheckResultOptions(line);
    if (line.Command == TCommand::Open) {
        if (positional.size() != 1)
            throw EUsageError("open needs exactly one result file");
        line.ResultPath = positional.front();
        return line;
    }
    if (line.Command == TCommand::Copies) {
        if (line.CopiesOf.empty())
            throw EUsageError("copies needs --of FILE_OR_FOLDER");
        // A copies search keeps only the groups of the chosen files, so folder groups are refused.
        if (line.Options.SearchForDuplicateFolders)
            throw EUsageError("--duplicate-folders: copies keeps only the groups of the chosen files");
        // Empty copies of an empty chosen file, as in the window.
        line.Methods.Include(smEmpty);
    }
    // A library file alone is enough to search; with neither folders nor a library there is
    // nothing to search.
    if (positional.empty() && line.LibraryFile.empty())
        throw EUsageError(std::string(line.Command == TCommand::Copies ? "copies" : "find")
                          + " needs at least one folder or --library");
    for (const std::string& folder : positional) {
        // Each folder must exist; it is checked as given, then stored absolute without an added
        // trailing slash.
        if (!IsFolder(folder))
            throw EUsageError("not a folder: " + folder);
        line.Folders.push_back(Absolute(folder));
    }
    const TSearchOptions& options = line.Options;
    // These checks look at the options after every argument was read, whatever their order.
    if (!options.UseFilePropertyName && !options.UseFilePropertyExt && !options.UseFilePropertySize)
        throw EUsageError("--no-name, --no-ext and --no-size together leave nothing to compare");
    if (!options.UseMusicTagArtist && !options.UseMusicTagSong)
        throw EUsageError("--no-artist and --no-title together leave nothing to compare");
    // Bad masks become EUsageError, so they are reported as bad arguments rather than as a
    // failure.
    if (line.Filter.MaskOn) {
        try {
            line.Filter.Validate();
        } catch (const EBadMask& error) {
            throw EUsageError(error.what());
        }
    }
    return line;
}

const char* UsageText()
{
    // Built once on the first call, with the mail source text inserted; being static, the returned
    // pointer stays valid for the rest of the program.
    static const std::string text = R"(Usage:
  twinsifter-cli find [options] FOLDER...   search the folders for duplicates
  twinsifter-cli copies --of FILE_OR_FOLDER... [options] FOLDER...
                                            search the folders for copies of the
                                            files given with --of (a folder gives
                                            every file below it); only groups that
                                            hold such a file are shown, the given
                                            files marked as chosen; empty files
                                            count when a given file is empty
  twinsifter-cli open FILE.qbr [options]    group a saved result again and print it
  twinsifter-cli restore FOLDER [--no-create-folders] [--no-replace] [--unlisted]
                     [--dry-run] [--json]   move every file of a moved-files folder back
  twinsifter-cli mail SOURCE [--folder PATH]... [--subject] [--body]
                     [--keep newest|oldest] [--delete | --prefix] [--dry-run] [--json]
                                            search a mail store for duplicate mails
  twinsifter-cli cache --stats|--clear|--prune [--cache-file FILE]
                                            show, empty or prune the fingerprint store
  twinsifter-cli --version                  print the version
An option's value is the next argument or follows "=": --size ">5" or --size=">5".

Search methods:
  --methods LIST        comma-separated: content, image, music, property, empty,
                        unreadable, or 1 to 6 (default: content)
  --exclude FOLDER      never enter this folder (repeatable)
  --archives            also look inside ZIP (and self-extracting ZIP) and RAR archives
  --library FILE        also search the files of a music library ("Library.xml")
  --of FILE_OR_FOLDER   copies: a file whose copies are looked for, or a folder
                        whose files are (repeatable)
  --strict              exit with 3 when the search had to skip folders or files
                        (see "Skipped" below)
  --no-cache            neither read nor write the fingerprint store, which keeps
                        what a search read of each file (content hashes, picture
                        signatures, tags) so that the next one reads only what
                        changed; it lives in $XDG_CACHE_HOME/twinsifter/
  --cache-file FILE     keep the fingerprint store in FILE
Filter (files that fail are not collected):
  --include-mask MASKS  ";"-separated masks the name must match, e.g. "*.jpg;*.png"
  --exclude-mask MASKS  masks the name must not match
  --size COMPARE        >N, <N, =N or N-M, in kilobytes
  --date-kind KIND      modified (default), created or accessed
  --date-from DATE      on or after DATE (2024-05-31 or 2024-05-31T18:30)
  --date-to DATE        on or before DATE (a date alone includes the whole day)
  --attr-include rh     only read-only (r) or hidden (h) files
  --attr-exclude rh     no read-only (r) or hidden (h) files
Property method (same name and size):
  --name-percent N      names must agree to N % (20-100, default 100)
  --ext-percent N       extensions must agree to N % (20-100, default 100)
  --no-name, --no-ext, --no-size   leave that comparison out
  --duplicate-folders   also report duplicate folders: a folder is compared by its
                        own files only (subfolders are folders of their own)
Music method (same tags):
  --artist-percent N    artists must agree to N % (50-100, default 100)
  --title-percent N     titles must agree to N % (20-100, default 100)
  --no-artist, --no-title   leave that comparison out
  --any-album           tracks of different albums may match
Marking (find and open): in each group the file RULE names stays, the rest is marked
  --keep RULE           oldest, newest (creation date), oldest-modified,
                        newest-modified, smallest or largest
  --protect FOLDER      never mark files in FOLDER or below it (repeatable)
  --protect-ext .EXT    never mark files with that extension (repeatable); (none):
                        files without one, which any protected extension also covers
  --keep-method METHOD  mark only the groups of that method (repeatable; default: all)
Actions on the marked files (one of them, needs --keep):
  --delete              delete them
  --trash               move them to the Trash
  --move-to FOLDER      move them under FOLDER, which mirrors their former paths
                        (the folder must exist, be writable, empty, have room and
                        lie outside the searched folders); the move keeps a record
                        of what it moved there (.twinsifter-moved), and removes the
                        partial copies an interrupted move left there
  --copy-to FOLDER      copy them there in the same way
  --link KIND           replace each by a link to its same-content copy that stays,
                        so its path keeps working: reflink (share the blocks, on
                        XFS or btrfs; each file keeps its own name and attributes),
                        hard, symbolic or symbolic-relative
  --dry-run             report what would be done and touch nothing
  --allow-whole-group   act even when every file of some group is marked (copies
                        inside archives do not count as files that stay)
  A file changed since the search is left alone; a file goes only while each of its
  groups keeps a copy that is still as the search saw it (compared byte for byte
  for same content; for --link reflink the kernel compares them as it shares).
Restore:
  --no-create-folders   do not create former folders that no longer exist
  --no-replace          leave a file that is already at the former path
  --unlisted            also restore files that the folder's record of moved files
                        does not name, or whose size or content differ from it
                        (moved by an earlier version, or put there by hand)
  No symbolic link on a former path is followed; links, pipes and devices in the
  folder are never restored, each named in its line.
Mail (the mail command):
)" + std::string(MailSourceUsage()) + R"(  --folder PATH         search only this folder, e.g. /Archive/2023 (repeatable;
                        default: every folder)
  --subject, --body     mails are duplicates when their subjects, or their texts,
                        are the same (default: both)
  --keep newest|oldest  in each group that mail stays, the others are marked (by
                        the time the store received them)
  --delete              delete the marked mails
  --prefix              put "[DUPLICATE]" in front of their subjects
  --dry-run             report what would be done and touch nothing
  A mail deleted or changed by another program since the search is reported and
  left alone; an mbox file changed since the search, or locked by a mail program, is
  not rewritten. --json prints {"groups":[{"group":1,"mails":[{"folder","id",
  "subject","from","to","date"}]}]} (date in ISO 8601, UTC; null when unknown), or
  after an action its report.
Output:
  --save FILE.qbr       save the result file (after an action: what is left)
  --export FILE         write the groups as a table: FILE.csv, FILE.txt or FILE.html
  --json                print one JSON document instead of text; an archive member
                        is "ARCHIVE -> MEMBER"; a file with other names (hard
                        links) has "links": N; a file of a same-content
                        group that holds one copy of its data with another
                        member (the same inode, or blocks the file system
                        shares) has "shared": true; file names that
                        are not valid UTF-8 carry each invalid byte 0xHH as the
                        escape \udcHH (reversible, like Python's surrogateescape);
                        in text such a byte, and a control character, reads \xHH
  An action or a restore prints one line per file ("PATH - ok", "PATH -> TARGET - ok",
  "PATH - error:"REASON"") and a summary line with the size handled.

Skipped: folders and files that cannot be read, archive members that cannot be
  unpacked (damaged, or locked by a password) and paths longer than the system allows
  are left out of the search; a warning on stderr names how many and the first few,
  and --json lists them under "errors" ("path", "reason"; "errorCount": all of them).

Exit codes: 0 done (also when something was skipped), 1 failed (also: a file of an
action failed, or a check refused it), 2 bad arguments, 3 done but something was
skipped and --strict was given, 130 stopped by Ctrl-C.
)";
    return text.c_str();
}

} // namespace ts::cli
