#include "mail/MailDeleter.h"

#include "app/Main.h"

namespace ts::gui {

namespace {

class TWindowReport final : public TMailActionReport {
public:
    TWindowReport(const TMailRows& rows, QObject* window, const TMailDeleter::TDone& done)
        : rows_(rows), window_(window), done_(done)
    {
    }
    void Line(const TMailActionLine& line) override
    {
        QMetaObject::invokeMethod(window_, [done = done_, line, row = rows_[line.Row]] { done(line, row); });
    }

private:
    const TMailRows& rows_;
    QObject* window_;
    const TMailDeleter::TDone& done_;
};

} // namespace

TMailDeleter::TMailDeleter(std::shared_ptr<TMailStore> store, TMailRows rows, TMailMode mode, TDone done,
                           QObject* window)
    : TMailWorker(window), store_(std::move(store)), rows_(std::move(rows)), mode_(mode), done_(std::move(done)),
      window_(window)
{
}

void TMailDeleter::run()
{
    int outcome = 3;
    try {
        CheckStop();
        TMailWorkerProgress progress(*this);
        TWindowReport report(rows_, window_, done_);
        RunMailAction(*store_, rows_, mode_, false, report, progress);
        CheckStop();
    } catch (...) {
        Failed(std::current_exception());
        outcome = 4;
    }
    QMetaObject::invokeMethod(window_, "WorkerMessage", Qt::QueuedConnection,
                              Q_ARG(int, TfrmMain::kMailWorkMessage), Q_ARG(int, outcome));
}

} // namespace ts::gui
