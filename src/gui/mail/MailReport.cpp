/*
 * Writes one log line per handled mail and then a closing count. Start empties the log and the
 * counts, Line adds each mail's time, subject and outcome, and Finish formats the three counts.
 */
#include "mail/MailReport.h"

#include "mail/MailResultModel.h"
#include "results/ReportLog.h"
#include "shell/Language.h"
#include "widgets/ErrorTexts.h"

namespace ts::gui {

void TMailReport::Start()
{
    log_.Clear();
    counts_ = {};
}

void TMailReport::Line(const TMailActionLine& line, const TMailRowResult& row)
{
    QString text = texts_.GetText(QStringLiteral("20770")) + QLatin1Char(' ')
        + TMailResultModel::TimeText(TMailResultModel::ReceivedTime(row)) + QStringLiteral("; ")
        + texts_.GetText(QStringLiteral("20771")) + QLatin1Char(' ') + QString::fromUtf8(row.Subject) + QStringLiteral(" - ");
    const TMailOutcome outcome = OutcomeOf(line);
    // The outcome's value indexes counts_, and Finish passes the counts in that order to the
    // closing text.
    ++counts_[static_cast<std::size_t>(outcome)];
    if (outcome == TMailOutcome::Done) {
        text += texts_.GetText(QStringLiteral("3750"));
    } else {
        // By TMailProblem.
        static const char* const reasons[] = {"3744", "3741", "3742", "3743", "3744", "3749"};
        // The table is indexed by the problem's value, so it needs one entry per TMailProblem, in
        // order.
        text += texts_.GetText(QString::fromLatin1(reasons[static_cast<int>(line.Problem)]));
        if (!line.Reason.Empty())
            text += QStringLiteral(" (") + ErrorText(texts_, line.Reason) + QLatin1Char(')');
    }
    log_.AddLine(text.toStdString(), outcome != TMailOutcome::Done);
    // The line is drawn at once, so the log grows while the action runs.
    log_.DrawPending();
}

void TMailReport::Finish()
{
    QStringList numbers;
    for (const int n : counts_)
        numbers << QString::number(n);
    log_.WriteClosing(FormatText(texts_.GetText(QStringLiteral("3751")), numbers).toStdString());
}

} // namespace ts::gui
