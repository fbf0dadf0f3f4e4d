#pragma once
// The search for every group of like files: the methods and the filter, then the
// folders. Its steps after the folders are the folder search's.

#include "app/FolderSearchTask.h"

class QPushButton;

namespace ts {
class TLangList;
class TListFileGroupExt;
class TSearchFilter;
}

namespace ts::gui {

class TFileSearchTask final : public TFolderSearchTask {
public:
    // filterButton: on the methods page, pressed while a filter is set.
    TFileSearchTask(TfrmMain& window, QWidget* methodsPage, std::vector<QCheckBox*> methodBoxes, QPushButton* filterButton,
                    QWidget* folders, TFoldersPage& foldersPage, TSearchFilter& filter, TListFileGroupExt& fileGroups,
                    TLangList& langList);

    void Start() override;
    QWidget* FirstPage() const override { return methodsPage_; }
    void Shown(QWidget* page) override;
    // The folder page starts with the folders of the last search of either kind.
    void LoadChoices() override;

private:
    bool OwnsBeforeFolders(QWidget* page) const override { return page == methodsPage_; }
    void NextBeforeFolders(QWidget* page) override;
    std::optional<std::vector<std::string>> PrepareSearch(const TMethodSet& methods) override;
    void StoreChoices() const override;
    void btnFilterClick();
    // Pressed and bold while a filter is set.
    void ShowFilterState();

    QPushButton* const filterButton_;
    TSearchFilter& filter_;
    TListFileGroupExt& fileGroups_;
    TLangList& langList_;
};

} // namespace ts::gui
