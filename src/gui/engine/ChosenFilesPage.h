#pragma once
// The chosen-files list of the copies task (lbxOneFoldersInclude, sorted), with
// btnOneFileAdd and its menu mnuOneFilesAdd (mniOneFileAdd, mniOneFolderAdd) and
// btnOneFileDel. Each entry keeps the file's size. A folder is listed by a
// TOneFolderAddThread; addingFolder tells when such work starts and ends, for the
// wizard buttons.

#include "engine/ChosenFiles.h"

#include <QWidget>

#include <vector>

class QListWidget;
class QMenu;

namespace ts {
class TLangList;
} // namespace ts

namespace ts::gui {

class TChosenFilesPage : public QWidget {
    Q_OBJECT
public:
    TChosenFilesPage(QString& lastBrowsedFolder, const TLangList& texts, QWidget* parent = nullptr);

    void Clear();
    bool IsEmpty() const;
    std::vector<TChosenFile> ChosenFiles() const;
    // As the Add menu does after its dialog: files with their sizes, each path once
    // (exact comparison); the last one given is selected.
    void AddFiles(const QStringList& paths);
    // Starts a TOneFolderAddThread for the folder.
    void AddFolder(const QString& folder);

Q_SIGNALS:
    void addingFolder(bool running);

private:
    void mniOneFileAddClick();
    void mniOneFolderAddClick();
    void btnOneFileDelClick();
    // Adds the files whose paths the list does not hold yet; the entry of the last one is
    // selected when select is set.
    void Merge(const std::vector<TChosenFile>& files, bool select);

    QString& lastBrowsedFolder_;
    const TLangList& texts_;
    QListWidget* lbxOneFoldersInclude_ = nullptr;
    QMenu* mnuOneFilesAdd_ = nullptr;
    int folderAdders_ = 0;
};

} // namespace ts::gui
