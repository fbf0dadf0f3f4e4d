#pragma once
// trvMailFolders: the folders of the chosen mail store with a check box on each,
// children under their parents in the store's order. Ticking a folder ticks the
// folders below it.

#include "mail/MailStore.h"

#include <QTreeWidget>

#include <vector>

namespace ts::gui {

class TMailFolderView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMailFolderView(QWidget* parent = nullptr);

    // The store's folders, children under their parents, all unticked. A Maildir's
    // own folder is shown, and its mails are reported, by the name given here.
    void SetInboxName(const QString& name) { inboxName_ = name; }
    void AddFolders(const std::vector<TMailFolder>& folders);
    void ClearMailFolders();
    int CountTickedMailFolders() const;
    // The ticked folders in tree order, the first node included.
    std::vector<TMailFolder> TickedFolders() const;
    // Ticks the folder of that path and, through the propagation, those below it.
    bool TickFolder(const QString& path, bool ticked = true);

private:
    void trvMailFoldersChecked(QTreeWidgetItem* item, int column);

    bool propagating_ = false;
    QString inboxName_ = QStringLiteral("Inbox");
};

} // namespace ts::gui
