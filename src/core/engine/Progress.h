#pragma once
// How long work in core reports progress. The front end draws the bar and
// decides about pauses; core only moves the numbers and calls Tick often.

#include "shell/CoreError.h"

#include <cstdint>
#include <string>

namespace ts {

struct TProgressBar {
    std::int64_t Minimum = 0;
    std::int64_t Maximum = 0;
    std::int64_t Position = 0;
};

class TProgress {
public:
    virtual ~TProgress() = default;

    // Shows the bar with the suffix after the percentage. May throw EMyStop or
    // EMyHalt; called on the thread that runs the work, never from a worker.
    virtual void Tick(const std::string& suffix) = 0;

    // Something went wrong that does not stop the work (a music library that cannot
    // be read, say): the front end words and shows it.
    virtual void Warning(const TCodedText& message) { (void)message; }

    // The step label: a language text ID (2042 collecting, 2043 reading, 2044 grouping, ...).
    virtual void SetStep(int textId) { (void)textId; }

    // The caller of a tick owns the bar: it sets range and position, Tick only reads them.
    TProgressBar Bar;
    // The file being read, for the display; empty when the work reads no one file.
    std::string Current;
    // Files whose reading the fingerprint store spared in this search.
    std::int64_t FromStore = 0;
};

// For callers that want no display and no stop.
class TNullProgress final : public TProgress {
public:
    void Tick(const std::string&) override {}
    static TNullProgress& Instance()
    {
        thread_local TNullProgress progress;
        return progress;
    }
};

} // namespace ts
