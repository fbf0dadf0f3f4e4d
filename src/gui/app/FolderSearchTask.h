#pragma once
// What the file search and the copies search share: the methods page's boxes, the
// folder page, the search run from it and the choices kept for the next start. Each
// search has its own pages before the folders. Both lead to the result steps.

#include "app/WizardTask.h"

#include "engine/SearchMethods.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;

namespace ts {
class TProgress;
}

namespace ts::gui {

class TFoldersPage;
class TfrmMain;

class TFolderSearchTask : public TWizardTask {
public:
    bool Owns(QWidget* page) const final { return page == folders_ || OwnsBeforeFolders(page); }
    void Next(QWidget* page) final;
    void Back(QWidget* page) final;
    // The method ticks of the last search of this kind.
    virtual void LoadChoices();

protected:
    // methodBoxes: on methodsPage, the first for method 1 and so on.
    TFolderSearchTask(TfrmMain& window, QWidget* methodsPage, std::vector<QCheckBox*> methodBoxes, QWidget* folders,
                      TFoldersPage& foldersPage, QString methodsSetting);

    virtual bool OwnsBeforeFolders(QWidget* page) const = 0;
    virtual void NextBeforeFolders(QWidget* page) = 0;
    // Back on the task's pages before the folders other than its first page.
    virtual void BackBeforeFolders(QWidget* /*page*/) {}
    // Some box of the methods page is ticked; false after saying none is.
    bool MethodChosen() const;
    virtual TMethodSet Methods() const;
    // The files whose copies the search looks for; none for a search of every group.
    virtual std::optional<std::vector<std::string>> PrepareSearch(const TMethodSet& methods) = 0;
    virtual void StoreChoices() const;
    // Ticks the folders of the last search of either kind on the folder page.
    void TickLastFolders();

    TfrmMain& window_;
    QWidget* const methodsPage_;
    const std::vector<QCheckBox*> methodBoxes_;
    QWidget* const folders_;
    TFoldersPage& foldersPage_;

private:
    void NextOnFolders();
    void RunSearch(const std::vector<std::string>& folders, TProgress& progress);

    const QString methodsSetting_;
    std::vector<std::string> excludedFolders_;
};

} // namespace ts::gui
