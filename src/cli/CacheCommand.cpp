/*
 * Parses the arguments of the cache command and applies at most one action to the fingerprint
 * store, then prints the store's figures. The store is opened at the place FingerprintFileOf gives
 * for the chosen file, and its warnings are shown through the terminal progress line.
 */
#include "CacheCommand.h"

#include "CommandErrors.h"
#include "JsonText.h"
#include "TerminalProgress.h"

#include "engine/FingerprintStore.h"
#include "shell/Utf8.h"

#include <cstdio>
#include <ctime>

namespace ts::cli {

namespace {

// The local calendar day of a time given in seconds, as YYYY-MM-DD; localtime_r is the POSIX form.
std::string DayOf(std::int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm local {};
    localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace

TCacheCommandLine ParseCacheCommand(const std::vector<std::string>& arguments)
{
    TCacheCommandLine command;
    bool actionGiven = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // A second action is refused even when it repeats the first, as in two --stats.
        const auto setAction = [&](TCacheAction action) {
            if (actionGiven)
                throw EUsageError("give only one of --stats, --clear and --prune");
            command.Action = action;
            actionGiven = true;
        };
        if (argument == "--stats")
            setAction(TCacheAction::Stats);
        else if (argument == "--clear")
            setAction(TCacheAction::Clear);
        else if (argument == "--prune")
            setAction(TCacheAction::Prune);
        else if (argument == "--cache-file") {
            // Only the separate-argument form is read here; "--cache-file=FILE" is an unknown
            // argument.
            if (k + 1 == arguments.size())
                throw EUsageError("--cache-file needs a value");
            command.File = arguments[++k];
        } else
            throw EUsageError("cache: unknown argument \"" + argument + "\"");
    }
    return command;
}

int RunCacheCommand(const TCacheCommandLine& command)
{
    TFingerprintOptions options;
    options.File = command.File;
    TTerminalProgress progress;
    TFingerprintStore store(FingerprintFileOf(options), [&progress](const TCodedText& message) { progress.Warning(message); });
    // Pruning uses the default limits of TFingerprintOptions and the devices mounted now.
    if (command.Action == TCacheAction::Clear)
        store.Clear();
    else if (command.Action == TCacheAction::Prune)
        store.Prune(options.Limits, MountedDevices());
    // The figures are read after the action, so --clear and --prune show the store as it is left.
    const TFingerprintStats stats = store.Stats();
    // An unusable store ends with 1 and prints nothing on stdout.
    if (!store.Usable())
        return 1;
    // With no entries there is no oldest time, so "-" is printed instead.
    std::printf("Fingerprint store: %s\nEntries: %lld\nSize on disk: %lld bytes\nOldest last seen: %s\n",
                ReadableText(store.Path()).c_str(), static_cast<long long>(stats.Entries),
                static_cast<long long>(stats.Bytes), stats.Entries > 0 ? DayOf(stats.OldestSeen).c_str() : "-");
    return 0;
}

} // namespace ts::cli
