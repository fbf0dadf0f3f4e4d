#pragma once
// The action on the marked mails on its own thread: deletes them or prefixes their
// subjects, hands each handled row to done and reports kMailWorkMessage with 3,
// or with 4 when it was stopped or failed.

#include "mail/MailAction.h"
#include "mail/MailMarks.h"
#include "mail/MailWorker.h"

#include <functional>
#include <memory>

namespace ts::gui {

class TMailDeleter : public TMailWorker, private TMailActionReport {
    Q_OBJECT
public:
    // done runs on the parent's thread for every marked row, with the row as the action left it.
    using TDone = std::function<void(const TMailActionLine& line, const TMailRowResult& row)>;
    TMailDeleter(std::shared_ptr<TMailStore> store, TMailRows rows, TMailMode mode, TDone done, QObject* parent);

protected:
    void run() override;

private:
    void Line(const TMailActionLine& line) override;

    std::shared_ptr<TMailStore> store_;
    TMailRows rows_; // a copy: the window keeps drawing its own
    TMailMode mode_;
    TDone done_;
};

} // namespace ts::gui
