#pragma once
// The report of one mail action on its page (memMailLog): a line per mail with its
// outcome (done, or skipped or failed and why), then the count of each outcome.
// Every run starts it anew.

#include "mail/MailAction.h"

#include <array>

namespace ts { class TLangList; }

namespace ts::gui {

class TReportLog;

class TMailReport {
public:
    TMailReport(TReportLog& log, const TLangList& texts) : log_(log), texts_(texts) {}

    void Start();
    void Line(const TMailActionLine& line, const TMailRowResult& row);
    // The closing count.
    void Finish();

private:
    TReportLog& log_;
    const TLangList& texts_;
    std::array<int, 3> counts_{}; // by TMailOutcome
};

} // namespace ts::gui
