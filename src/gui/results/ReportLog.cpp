/*
 * Keeps a report of action results both as rich lines in memory and as formatted text in a
 * read-only, unwrapped text edit. Line, AddLine and Note only buffer lines; DrawPending appends
 * those not yet drawn, counting them in drawn_. WriteSummary first draws pending lines, then
 * inserts a bold total and an underlined heading at the top, while WriteClosing appends a blank
 * line and a bold line at the end. RichLines returns the same order as the document: summary,
 * lines, closing. Clear resets both the document and the buffers.
 */
#include "results/ReportLog.h"

#include "shell/Language.h"
#include "widgets/SizeText.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <utility>

namespace ts::gui {

namespace {

constexpr int kSummaryPointSize = 18;

// Only the attributes a line sets change the format: a point size of zero or below keeps the
// edit's default size, while underline is always set, so false clears it.
QTextCharFormat FormatOf(const TRichLine& line)
{
    QTextCharFormat format;
    if (line.Red)
        format.setForeground(QColor(Qt::red));
    if (line.Bold)
        format.setFontWeight(QFont::Bold);
    format.setFontUnderline(line.Underline);
    if (line.PointSize > 0)
        format.setFontPointSize(line.PointSize);
    return format;
}

} // namespace

TReportLog::TReportLog(const TLangList& texts, const char* name, QWidget* parent) : QTextEdit(parent), texts_(texts)
{
    setObjectName(QString::fromLatin1(name));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
}

void TReportLog::Clear()
{
    clear();
    lines_.clear();
    summary_.clear();
    closing_.clear();
    drawn_ = 0;
}

QString TReportLog::LinkReason(TLinkProblem problem) const
{
    switch (problem) {
    case TLinkProblem::None:
    case TLinkProblem::SystemError:
    case TLinkProblem::ChangedSinceSearch:
        break; // lines of their own problem
    case TLinkProblem::CannotShare:
        return texts_.GetText(QStringLiteral("20822"));
    case TLinkProblem::ContentDiffers:
        return texts_.GetText(QStringLiteral("20823"));
    case TLinkProblem::SharedNothing:
        return texts_.GetText(QStringLiteral("20824"));
    case TLinkProblem::OtherFileSystem:
        return texts_.GetText(QStringLiteral("20825"));
    case TLinkProblem::StayingChanged:
        return texts_.GetText(QStringLiteral("20826"));
    }
    return QString();
}

// Only SystemError and NoTrashFolder use the line's Message. The "%s" of the ContentDiffers,
// InsideArchive, FolderIsLink and FolderIsFile texts takes the line's Other, and LinkFailed defers
// to the line's Link problem.
QString TReportLog::Reason(const TActionLine& line) const
{
    const QString other = QString::fromUtf8(line.Other);
    switch (line.Problem) {
    case TActionProblem::None:
        break;
    case TActionProblem::SystemError:
        return QString::fromUtf8(line.Message);
    case TActionProblem::ChangedSinceSearch:
        return texts_.GetText(QStringLiteral("20123"));
    case TActionProblem::ContentDiffers:
        return texts_.GetText(QStringLiteral("20124")).replace(QStringLiteral("%s"), other);
    case TActionProblem::InsideArchive:
        return texts_.GetText(QStringLiteral("20125")).replace(QStringLiteral("%s"), other);
    case TActionProblem::TargetExists:
        return texts_.GetText(QStringLiteral("20126"));
    case TActionProblem::FolderMissing:
        return texts_.GetText(QStringLiteral("20127"));
    case TActionProblem::NoStayingCopy:
        return texts_.GetText(QStringLiteral("20500"));
    case TActionProblem::PathRedirected:
        return texts_.GetText(QStringLiteral("20501"));
    case TActionProblem::NotSameContent:
        return texts_.GetText(QStringLiteral("20503"));
    case TActionProblem::LinkFailed:
        return LinkReason(line.Link);
    case TActionProblem::FolderIsLink:
        return texts_.GetText(QStringLiteral("2517")).replace(QStringLiteral("%s"), other);
    case TActionProblem::FolderIsFile:
        return texts_.GetText(QStringLiteral("2518")).replace(QStringLiteral("%s"), other);
    case TActionProblem::NotListed:
        return texts_.GetText(QStringLiteral("2519"));
    case TActionProblem::NotAsMoved:
        return texts_.GetText(QStringLiteral("2520"));
    case TActionProblem::SkippedLink:
        return texts_.GetText(QStringLiteral("2521"));
    case TActionProblem::SkippedSpecial:
        return texts_.GetText(QStringLiteral("2522"));
    case TActionProblem::SkippedStaging:
        return texts_.GetText(QStringLiteral("2523"));
    case TActionProblem::NoTrashFolder:
        return FormatText(texts_.GetText(QStringLiteral("20765")), {QString::fromUtf8(line.Message)});
    case TActionProblem::ChangedAfterCopy:
        return texts_.GetText(QStringLiteral("20766"));
    case TActionProblem::RemovedAfterCopy:
        return texts_.GetText(QStringLiteral("20767"));
    }
    return QString();
}

QString TReportLog::Notes(const TActionLine& line) const
{
    QStringList notes;
    // Each set note bit adds its text in this fixed order, whatever order the bits were set in,
    // and a count of other names goes last. For example, kNoteNotListed with OtherNames 2 gives
    // the 2525 text, then the 20502 text counted for 2, joined by "; ".
    for (const auto& [note, id] : {std::pair{kNoteReplaced, "2524"}, std::pair{kNoteNotListed, "2525"},
                                   std::pair{kNoteNotAsMoved, "2526"}, std::pair{kNoteStayingHandled, "20516"},
                                   std::pair{kNoteTookAttributes, "20517"}})
        if ((line.Notes & note) != 0)
            notes << texts_.GetText(QString::fromLatin1(id));
    if (line.OtherNames > 0)
        notes << texts_.GetCounted(QStringLiteral("20502"), {line.OtherNames});
    return notes.join(QStringLiteral("; "));
}

// A line takes one of three shapes: "path - ok (notes)" when it succeeded with notes or other
// names, "path - ok" when it succeeded plainly, and "path - failed:"reason"" otherwise. Here ok
// and failed stand for the 20757 and 20758 texts.
QString TReportLog::LineText(const TActionLine& line) const
{
    const QString path = QString::fromUtf8(line.Path) + QStringLiteral(" - ");
    if (line.Ok && (line.Notes != 0 || line.OtherNames > 0))
        return path + texts_.GetText(QStringLiteral("20757")) + QStringLiteral(" (") + Notes(line) + QLatin1Char(')');
    if (line.Ok)
        return path + texts_.GetText(QStringLiteral("20757"));
    return path + texts_.GetText(QStringLiteral("20758")) + QStringLiteral(":\"") + Reason(line) + QLatin1Char('"');
}

void TReportLog::Line(const TActionLine& line)
{
    // Failed lines are marked red; the line waits in the buffer until the next DrawPending.
    AddLine(LineText(line).toStdString(), !line.Ok);
}

void TReportLog::AddLine(std::string text, bool failed)
{
    TRichLine rich;
    rich.Text = std::move(text);
    rich.Red = failed;
    lines_.push_back(std::move(rich));
}

// A note is buffered as a line with no formatting and is drawn with the next DrawPending like any
// other line.
void TReportLog::Note(const QString& text)
{
    TRichLine rich;
    rich.Text = text.toStdString();
    lines_.push_back(std::move(rich));
}

void TReportLog::Append(const TRichLine& line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A new block is opened only when the document already has text, so the first line leaves no
    // empty line above it.
    if (!document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QString::fromStdString(line.Text), FormatOf(line));
}

void TReportLog::DrawPending()
{
    // drawn_ persists between calls, so each buffered line is appended once however often this
    // runs; Clear sets it back to zero.
    for (; drawn_ < lines_.size(); ++drawn_)
        Append(lines_[drawn_]);
}

void TReportLog::WriteSummary(const char* summaryId, std::int64_t size, const char* headingId)
{
    // Pending lines are drawn first so they are already in the document when the summary goes in
    // at the top.
    DrawPending();
    TRichLine total;
    total.Text =
        (texts_.GetText(QString::fromLatin1(summaryId)) + QLatin1Char(' ') + SizeText(texts_, size)).toStdString();
    total.Bold = true;
    total.PointSize = kSummaryPointSize;
    TRichLine heading;
    heading.Text = (texts_.GetText(QString::fromLatin1(headingId)) + QLatin1Char(' ')).toStdString();
    heading.Underline = true;
    summary_ = {total, TRichLine(), heading};

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    const bool hadLines = !lines_.empty();
    // The block breaks after the total and the blank give three separate lines. The break after
    // the heading is added only when report lines follow, so with no lines the heading ends the
    // document with no trailing empty line.
    for (std::size_t i = 0; i < summary_.size(); ++i) {
        cursor.insertText(QString::fromStdString(summary_[i].Text), FormatOf(summary_[i]));
        if (i + 1 < summary_.size() || hadLines)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // Moves the edit's cursor to the start so the view shows the summary.
    moveCursor(QTextCursor::Start);
}

void TReportLog::WriteClosing(const std::string& text)
{
    // Drawing pending lines first keeps the closing after every buffered line.
    DrawPending();
    TRichLine closing;
    closing.Text = text;
    closing.Bold = true;
    // The empty line separates the closing from the report lines above it.
    closing_ = {TRichLine(), closing};
    for (const TRichLine& line : closing_)
        Append(line);
}

std::vector<TRichLine> TReportLog::RichLines() const
{
    // The order matches the document's, summary first, whatever order WriteSummary and the other
    // writers were called in.
    std::vector<TRichLine> all = summary_;
    all.insert(all.end(), lines_.begin(), lines_.end());
    all.insert(all.end(), closing_.begin(), closing_.end());
    return all;
}

} // namespace ts::gui
