#pragma once
// Progress on stderr while it is a terminal, and Ctrl-C turned into EMyStop at
// the next tick.

#include "engine/Progress.h"

#include <chrono>
#include <string>

namespace ts::cli {

class TTerminalProgress final : public ts::TProgress {
public:
    TTerminalProgress();
    ~TTerminalProgress() override;

    void Tick(const std::string& suffix) override;
    void SetStep(int textId) override;
    void Warning(const TCodedText& message) override;
    // Clears the progress line before other output.
    void Done();

private:
    bool terminal_;
    std::string step_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

// Whether Ctrl-C was pressed while a TTerminalProgress lived; waits for a mail
// server poll it.
bool InterruptRequested();

} // namespace ts::cli
