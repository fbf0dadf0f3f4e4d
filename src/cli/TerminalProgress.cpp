/*
 * Draws a one-line progress display on stderr and turns Ctrl-C into a stop. The constructor
 * installs a SIGINT handler that only sets a flag; Tick throws EMyStop once the flag is set, and
 * InterruptRequested lets other waits poll it. Drawing happens only when stderr is a terminal, at
 * most once per 100 ms, each draw overwriting the line. Done erases the line before other output,
 * and the destructor restores the default SIGINT action.
 */
#include "TerminalProgress.h"

#include "shell/Diverse.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace ts::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

const char* StepText(int textId)
{
    switch (textId) {
    case 2042:
        return "Collecting files";
    case 2043:
        return "Reading files";
    case 2044:
        return "Grouping";
    case 237:
        return "Reading the result file";
    case 238:
        return "Loading records";
    case 20108:
        return "Acting on the marked files";
    case 258:
        return "Restoring";
    case 377:
        return "Searching for duplicate mails";
    case 3722:
        return "Acting on the marked mails";
    default:
        return "Working";
    }
}

} // namespace

bool InterruptRequested()
{
    return interrupted != 0;
}

TTerminalProgress::TTerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1)
{
    std::signal(SIGINT, OnInterrupt);
}

TTerminalProgress::~TTerminalProgress()
{
    Done();
    std::signal(SIGINT, SIG_DFL);
}

void TTerminalProgress::SetStep(int textId)
{
    step_ = StepText(textId);
}

void TTerminalProgress::Tick(const std::string& suffix)
{
    // Checked before the terminal test, so Ctrl-C stops the work even when stderr is not a
    // terminal.
    if (interrupted)
        throw EMyStop();
    if (!terminal_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    // A zero maximum shows 0% and leaves out the suffix; position 30 of 120 shows 25%.
    const long long percent = Bar.Maximum != 0 ? Bar.Position * 100 / Bar.Maximum : 0;
    const std::string fromStore = FromStore > 0 ? ", " + std::to_string(FromStore) + " from the fingerprint store" : "";
    std::fprintf(stderr, "\r\033[K%s: %lld%%%s%s", step_.c_str(), percent, Bar.Maximum != 0 ? suffix.c_str() : "",
                 fromStore.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void TTerminalProgress::Warning(const TCodedText& message)
{
    Done();
    std::fprintf(stderr, "twinsifter-cli: warning: %s\n", message.English().c_str());
}

void TTerminalProgress::Done()
{
    if (drawn_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        drawn_ = false;
    }
}

} // namespace ts::cli
