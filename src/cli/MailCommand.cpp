/*
 * Runs the mail command in its own module: it looks up the module's entry point, casts it to that
 * function's declared type and calls it.
 */
#include "MailCommand.h"

#include "mailcommand/MailCommandModule.h"

#include "engine/ModuleLoader.h"

namespace ts::cli {

int RunMailCommand(const TMailCommandLine& line, bool json)
{
    const auto run = reinterpret_cast<decltype(&TwinSifterMailCommand)>(
        ModuleEntry("libtwinsifter-mail-command.so", "TwinSifterMailCommand"));
    return run(&line, json);
}

} // namespace ts::cli
