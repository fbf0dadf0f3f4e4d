/*
 * Runs the mail duplicate search on the worker thread and hands the rows to the result model on
 * the model's own thread.
 */
#include "mail/MailSearcher.h"

#include "mail/MailResultModel.h"

namespace ts::gui {

TMailSearcher::TMailSearcher(std::shared_ptr<TMailStore> store, std::vector<TMailFolder> folders,
                             TMailCriteria criteria, TMailResultModel& result, QObject* parent)
    : TMailWorker(parent), store_(std::move(store)), folders_(std::move(folders)), criteria_(criteria),
      result_(result)
{
}

void TMailSearcher::run()
{
    int outcome = 1;
    try {
        CheckStop();
        TMailWorkerProgress progress(*this);
        TMailRows rows = SearchMail(*store_, folders_, criteria_, progress);
        // Checked again so that a stop during the search skips filling the rows.
        CheckStop();
        // The rows move into the call, and Fill runs on the model's thread, not on this one.
        QMetaObject::invokeMethod(&result_, [result = &result_, rows = std::move(rows)]() mutable {
            result->Fill(std::move(rows));
        });
    } catch (...) {
        // Whatever ended the search, the window leaves the progress page.
        Failed(std::current_exception());
        outcome = 2;
    }
    Q_EMIT reported(kMailWorkMessage, outcome);
}

} // namespace ts::gui
