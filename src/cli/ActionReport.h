#pragma once
// The report of a file action or a restore on stdout: each file's line as soon as it
// is handled, then a summary line; or, with --json, one JSON document at the end.

#include "results/FileActions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ts::cli {

class TTerminalProgress;

class TCliReport final : public TActionReport {
public:
    // action: the file action, or none for a restore. The progress line is cleared
    // before each line of text.
    TCliReport(std::optional<TFileAction> action, bool dryRun, bool json, TTerminalProgress& progress);

    void Line(const TActionLine& line) override;

    // Calls run, then writes the summary (or the whole JSON document) however it ends,
    // with the size that handledBytes gives then: freed, copied or restored. An error
    // of the run passes on after the summary. The exit code: 0 when no file failed.
    int Run(const std::function<void()>& run, const std::function<std::int64_t()>& handledBytes);

private:
    void Finish(std::int64_t bytes, bool completed);

    std::optional<TFileAction> action_;
    bool dryRun_;
    bool json_;
    TTerminalProgress& progress_;
    std::string files_; // the JSON entries so far
    std::int32_t done_ = 0;
    std::int32_t failures_ = 0;
};

} // namespace ts::cli
