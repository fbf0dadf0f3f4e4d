/*
 * Runs the mail action on its own thread and hands each reported line back to the parent's thread.
 */
#include "mail/MailDeleter.h"

namespace ts::gui {

TMailDeleter::TMailDeleter(std::shared_ptr<TMailStore> store, TMailRows rows, TMailMode mode, TDone done,
                           QObject* parent)
    : TMailWorker(parent), store_(std::move(store)), rows_(std::move(rows)), mode_(mode), done_(std::move(done))
{
}

void TMailDeleter::run()
{
    // Becomes 4 when anything inside the try throws.
    int outcome = 3;
    try {
        CheckStop();
        TMailWorkerProgress progress(*this);
        RunMailAction(*store_, rows_, mode_, false, *this, progress);
        CheckStop();
    } catch (...) {
        Failed(std::current_exception());
        outcome = 4;
    }
    Q_EMIT reported(kMailWorkMessage, outcome);
}

void TMailDeleter::Line(const TMailActionLine& line)
{
    // The row is captured by value, so done gets the row as it was when the line was reported.
    OnParentThread([done = done_, line, row = rows_[line.Row]] { done(line, row); });
}

} // namespace ts::gui
