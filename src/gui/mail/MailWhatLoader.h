#pragma once
// Opens the chosen mail store and lists its folders into trvMailFolders, on its own
// thread. When the store cannot be reached it reports kMailFolderMessage with 1.

#include "mail/MailSourceChoice.h"
#include "mail/MailStore.h"
#include "mail/MailWorker.h"

#include <functional>
#include <memory>

namespace ts::gui {

class TMailFolderView;

class TMailWhatLoader : public TMailWorker {
    Q_OBJECT
public:
    // opened gets the store whose folders are now in the tree, on the parent's thread.
    using TOpened = std::function<void(std::shared_ptr<TMailStore> store)>;
    TMailWhatLoader(const TMailSource& source, const QString& password, TMailFolderView* tree, QObject* parent,
                    TOpened opened);

protected:
    void run() override;

private:
    TMailSource source_;
    QString password_;
    TMailFolderView* tree_;
    TOpened opened_;
};

// Opens the store the source describes; EMailStoreUnreachable when there is none.
std::unique_ptr<TMailStore> OpenMailStore(const TMailSource& source, const QString& password);

} // namespace ts::gui
