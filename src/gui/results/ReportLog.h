#pragma once
// The report of a file action, a restore or a mail action (memLog, memRestoreLog,
// memMailLog): a summary line, an empty line, a heading, then one line per file,
// failures in red; or the lines, then a closing line. Lines arrive during the run and
// are drawn in batches at the progress ticks.

#include "results/FileActions.h"
#include "results/RtfWriter.h"

#include <QTextEdit>

#include <cstdint>
#include <vector>

namespace ts { class TLangList; }

namespace ts::gui {

class TReportLog : public QTextEdit, public TActionReport {
    Q_OBJECT
public:
    TReportLog(const TLangList& texts, const char* name, QWidget* parent = nullptr);

    void Clear();
    void Line(const TActionLine& line) override; // drawn by DrawPending
    void AddLine(std::string text, bool failed);  // drawn by DrawPending
    // A line about the run as a whole, drawn as the file lines are.
    void Note(const QString& text);
    void DrawPending();
    // Drawn lines first, then the summary on top: text summaryId and the size, an
    // empty line, text headingId.
    void WriteSummary(const char* summaryId, std::int64_t size, const char* headingId);
    // Drawn lines first, then an empty line and text in bold.
    void WriteClosing(const std::string& text);

    // The report line of a file: "PATH - ok" or "PATH - error:"reason"".
    QString LineText(const TActionLine& line) const;
    // Everything shown, for saving as rich text.
    std::vector<TRichLine> RichLines() const;

private:
    QString Reason(const TActionLine& line) const;
    // Kernel and file system refusals of a link run, in the window's language.
    QString LinkReason(TLinkProblem problem) const;
    QString Notes(const TActionLine& line) const;
    void Append(const TRichLine& line);

    const TLangList& texts_;
    std::vector<TRichLine> lines_;
    std::size_t drawn_ = 0;
    std::vector<TRichLine> summary_; // on top
    std::vector<TRichLine> closing_; // below the lines
};

} // namespace ts::gui
