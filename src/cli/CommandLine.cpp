#include "CommandLine.h"

#include "engine/KeyValueText.h"
#include "shell/DateTime.h"
#include "shell/Diverse.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace ts::cli {

namespace {

namespace fs = std::filesystem;

const char* const kMethodNames[] = {"content", "image", "music", "property", "empty", "unreadable"};

std::string Absolute(const std::string& path)
{
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

long long ParseNumber(const std::string& option, const std::string& text, long long low, long long high)
{
    long long value = 0;
    if (!ParseInt64Value(text, value) || value < low || value > high)
        throw EUsageError(option + ": expected a whole number from " + std::to_string(low) + " to "
                          + std::to_string(high) + ", got \"" + text + "\"");
    return value;
}

TMethodSet ParseMethods(const std::string& list)
{
    TMethodSet methods;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name(TrimBlanks(std::string_view(list).substr(start, end - start)));
        int method = 0;
        for (int m = kFirstMethod; m <= kLastMethod; ++m)
            if (name == kMethodNames[m - 1] || name == std::to_string(m))
                method = m;
        if (method == 0)
            throw EUsageError("--methods: unknown method \"" + name + "\"");
        methods.Include(method);
        start = end + 1;
    }
    return methods;
}

// ">N", "<N", "=N" or "N-M", in kilobytes.
void ParseSize(const std::string& text, TSearchFilter& filter)
{
    constexpr long long kMaxKb = 2147483647;
    filter.SizeOn = true;
    if (!text.empty() && (text[0] == '>' || text[0] == '<' || text[0] == '=')) {
        filter.SizeCompare = text[0] == '>' ? 0 : (text[0] == '<' ? 1 : 2);
        filter.SizeFirst = ParseNumber("--size", text.substr(1), 0, kMaxKb);
        return;
    }
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        throw EUsageError("--size: expected >N, <N, =N or N-M (kilobytes), got \"" + text + "\"");
    filter.SizeCompare = 3;
    filter.SizeFirst = ParseNumber("--size", text.substr(0, dash), 0, kMaxKb);
    filter.SizeLast = ParseNumber("--size", text.substr(dash + 1), 0, kMaxKb);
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
    const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d", &year, &month, &day, &consumed,
                                   &separator, &hour, &minute, &second);
    const bool dateOnly = fields == 3 && static_cast<std::size_t>(consumed) == text.size();
    const bool withTime = fields >= 6 && (separator == 'T' || separator == ' ');
    if ((!dateOnly && !withTime) || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 59)
        throw EUsageError(option + ": expected a date like 2024-05-31 or 2024-05-31T18:30, got \"" + text + "\"");
    if (dateOnly && upperBound)
        return MakeDateTime(year, month, day, 23, 59, 59);
    return MakeDateTime(year, month, day, hour, minute, second);
}

std::string ParseAttributes(const std::string& option, const std::string& text)
{
    for (const char c : text)
        if (c != 'r' && c != 'h')
            throw EUsageError(option + ": attributes are letters r (read-only) and h (hidden), got \"" + text + "\"");
    return text;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class TArgumentReader {
public:
    explicit TArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
    bool AtEnd() const { return next_ >= arguments_.size(); }
    const std::string& Take() { return arguments_[next_++]; }
    const std::string& Value(const std::string& option)
    {
        if (AtEnd())
            throw EUsageError(option + " needs a value");
        return Take();
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    line.Methods.Include(smContent);
    TArgumentReader reader(arguments);
    if (reader.AtEnd())
        throw EUsageError("no command given");
    const std::string command = reader.Take();
    if (command == "--help" || command == "-h" || command == "help")
        return line;
    if (command == "find")
        line.Command = TCommand::Find;
    else if (command == "open")
        line.Command = TCommand::Open;
    else
        throw EUsageError("unknown command \"" + command + "\"");

    // The comparison options: percentages with their lowest value, and switches.
    TSearchOptions& options = line.Options;
    struct TPercent {
        std::int32_t* Field;
        long long Lowest;
    };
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
    const std::map<std::string, TFlag> flags = {
        {"--no-name", {&options.UseFilePropertyName, false}},
        {"--no-ext", {&options.UseFilePropertyExt, false}},
        {"--no-size", {&options.UseFilePropertySize, false}},
        {"--no-artist", {&options.UseMusicTagArtist, false}},
        {"--no-title", {&options.UseMusicTagSong, false}},
        {"--any-album", {&options.UseMusicTagAlbumDiffer, false}},
        {"--duplicate-folders", {&options.SearchForDuplicateFolders, true}},
    };

    std::vector<std::string> positional;
    while (!reader.AtEnd()) {
        const std::string argument = reader.Take();
        TSearchFilter& filter = line.Filter;
        if (argument == "--json")
            line.Json = true;
        else if (argument == "--help" || argument == "-h") {
            line.Command = TCommand::Help;
            return line;
        } else if (line.Command == TCommand::Open || argument == "--")
            positional.push_back(argument == "--" && !reader.AtEnd() ? reader.Take() : argument);
        else if (argument == "--methods")
            line.Methods = ParseMethods(reader.Value(argument));
        else if (argument == "--exclude")
            line.Excluded.push_back(IncludeTrailingSlash(Absolute(reader.Value(argument))));
        else if (argument == "--include-mask") {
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
            filter.DateKind = kind == "modified" ? 0 : (kind == "created" ? 1 : 2);
        } else if (argument == "--date-from") {
            filter.DateOn = true;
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
        else if (argument == "--save")
            line.SavePath = reader.Value(argument);
        else if (argument.starts_with("-") && argument.size() > 1)
            throw EUsageError("unknown option \"" + argument + "\"");
        else
            positional.push_back(argument);
    }

    if (line.Command == TCommand::Open) {
        if (positional.size() != 1)
            throw EUsageError("open needs exactly one result file");
        line.ResultPath = positional.front();
        return line;
    }
    if (positional.empty() && line.LibraryFile.empty())
        throw EUsageError("find needs at least one folder or --library");
    for (const std::string& folder : positional) {
        if (!IsFolder(folder))
            throw EUsageError("not a folder: " + folder);
        line.Folders.push_back(Absolute(folder));
    }
    if (!options.UseFilePropertyName && !options.UseFilePropertyExt && !options.UseFilePropertySize)
        throw EUsageError("--no-name, --no-ext and --no-size together leave nothing to compare");
    if (!options.UseMusicTagArtist && !options.UseMusicTagSong)
        throw EUsageError("--no-artist and --no-title together leave nothing to compare");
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
    return R"(Usage:
  twinsifter-cli find [options] FOLDER...   search the folders for duplicates
  twinsifter-cli open FILE.qbr [--json]     group a saved result again and print it

Search methods:
  --methods LIST        comma-separated: content, image, music, property, empty,
                        unreadable, or 1 to 6 (default: content)
  --exclude FOLDER      never enter this folder (repeatable)
  --archives            also look inside ZIP (and self-extracting ZIP) and RAR archives
  --library FILE        also search the files of a music library ("Library.xml")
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
  --duplicate-folders   also report folders whose files are all duplicates
Music method (same tags):
  --artist-percent N    artists must agree to N % (50-100, default 100)
  --title-percent N     titles must agree to N % (20-100, default 100)
  --no-artist, --no-title   leave that comparison out
  --any-album           tracks of different albums may match
Output:
  --save FILE.qbr       save the result file
  --json                print one JSON document instead of text; an archive member
                        is "ARCHIVE -> MEMBER"; file names that
                        are not valid UTF-8 carry each invalid byte 0xHH as the
                        escape \udcHH (reversible, like Python's surrogateescape)

Exit codes: 0 done, 1 failed, 2 bad arguments, 130 stopped by Ctrl-C.
)";
}

} // namespace ts::cli
