/*
 * Opens a mail store for a source, choosing IMAP or the detected local layout, and loads its
 * folders on a worker thread. The folders go to the tree and the store to the opened callback,
 * each on its own object's thread.
 */
#include "mail/MailWhatLoader.h"

#include "mail/MailFolderView.h"
#include "mail/MailImapSource.h"

namespace ts::gui {

std::unique_ptr<TMailStore> OpenMailStore(const TMailSource& source, const QString& password)
{
    if (source.Kind == TMailSourceKind::Imap)
        return OpenImapMailStore(source, password);
    const std::string path = source.Path.toStdString();
    switch (DetectLocalMailLayout(path)) {
    case TLocalMailLayout::Maildir: return OpenMaildirStore(path);
    case TLocalMailLayout::Mbox: return OpenMboxStore(path);
    case TLocalMailLayout::None: break;
    }
    // When no layout is found, an empty path and a path that is no store get different error
    // codes.
    if (path.empty())
        throw EMailStoreUnreachable(TErrorCode::MailNoFolderChosen, {});
    throw EMailStoreUnreachable(TErrorCode::MailNotAStore, {path});
}

TMailWhatLoader::TMailWhatLoader(const TMailSource& source, const QString& password, TMailFolderView* tree,
                                 QObject* parent, TOpened opened)
    : TMailWorker(parent), source_(source), password_(password), tree_(tree), opened_(std::move(opened))
{
}

void TMailWhatLoader::run()
{
    try {
        // Held shared so the callback's receiver can keep the store after this thread ends.
        std::shared_ptr<TMailStore> store = OpenMailStore(source_, password_);
        CheckStop();
        std::vector<TMailFolder> folders = store->Folders();
        // The tree and the parent outlive the worker: the parent waits for it.
        QMetaObject::invokeMethod(tree_, [tree = tree_, folders = std::move(folders)] { tree->AddFolders(folders); });
        OnParentThread([opened = opened_, store] { opened(store); });
    } catch (...) {
        // A failure is reported only when Failed returns true and no stop was asked, so a
        // cancelled load stays silent.
        if (Failed(std::current_exception()) && !isInterruptionRequested())
            Q_EMIT reported(kMailFolderMessage, 1);
    }
}

} // namespace ts::gui
