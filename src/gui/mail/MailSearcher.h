#pragma once
// The mail duplicate search on its own thread: searches the ticked folders, fills
// the result rows and reports kMailWorkMessage with 1, or with 2 when it was stopped
// or failed (the rows stay empty then).

#include "mail/MailSearch.h"
#include "mail/MailWorker.h"

#include <memory>
#include <vector>

namespace ts::gui {

class TMailResultModel;

class TMailSearcher : public TMailWorker {
    Q_OBJECT
public:
    TMailSearcher(std::shared_ptr<TMailStore> store, std::vector<TMailFolder> folders, TMailCriteria criteria,
                  TMailResultModel& result, QObject* parent);

protected:
    void run() override;

private:
    std::shared_ptr<TMailStore> store_;
    std::vector<TMailFolder> folders_;
    TMailCriteria criteria_;
    TMailResultModel& result_;
};

} // namespace ts::gui
