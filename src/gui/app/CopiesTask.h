#pragma once
// The search for copies of chosen files: the files, the methods, then the folders
// where their copies are looked for. Its steps after the folders are the folder search's.

#include "app/FolderSearchTask.h"

namespace ts {
class TSearchFilter;
}

namespace ts::gui {

class TChosenFilesPage;

class TCopiesTask final : public TFolderSearchTask {
public:
    TCopiesTask(TfrmMain& window, QWidget* filesPage, TChosenFilesPage& chosenFiles, QWidget* methodsPage,
                std::vector<QCheckBox*> methodBoxes, QWidget* folders, TFoldersPage& foldersPage, TSearchFilter& filter);

    void Start() override;
    QWidget* FirstPage() const override { return filesPage_; }

private:
    bool OwnsBeforeFolders(QWidget* page) const override { return page == filesPage_ || page == methodsPage_; }
    void NextBeforeFolders(QWidget* page) override;
    void BackBeforeFolders(QWidget* page) override;
    // The methods ticked, and empty files always.
    TMethodSet Methods() const override;
    std::optional<std::vector<std::string>> PrepareSearch(const TMethodSet& methods) override;

    QWidget* const filesPage_;
    TChosenFilesPage& chosenFiles_;
    TSearchFilter& filter_;
};

} // namespace ts::gui
