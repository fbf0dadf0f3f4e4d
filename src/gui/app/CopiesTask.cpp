/*
 * Runs the copies search as a wizard task: the user first picks files on filesPage_, then methods,
 * then folders, and each Next needs its page filled. PrepareSearch clears the filter and turns the
 * chosen files into alternatives and the list of paths the search starts from. Methods always adds
 * smEmpty to the chosen ones.
 */
#include "app/CopiesTask.h"

#include "app/FoldersPage.h"
#include "app/Main.h"
#include "engine/ChosenFiles.h"
#include "engine/ChosenFilesPage.h"
#include "filter/SearchFilter.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>

namespace ts::gui {

namespace {

const QString kMethodsSetting = QStringLiteral("CopiesSearchMethods");

} // namespace

TCopiesTask::TCopiesTask(TfrmMain& window, QWidget* filesPage, TChosenFilesPage& chosenFiles, QWidget* methodsPage,
                         std::vector<QCheckBox*> methodBoxes, QWidget* folders, TFoldersPage& foldersPage,
                         TSearchFilter& filter)
    : TFolderSearchTask(window, methodsPage, std::move(methodBoxes), folders, foldersPage, kMethodsSetting),
      filesPage_(filesPage), chosenFiles_(chosenFiles), filter_(filter)
{
    // The search cannot start while a folder's files are still being listed.
    QObject::connect(&chosenFiles_, &TChosenFilesPage::addingFolder, &window_,
                     [this](bool running) { window_.SetNavigationEnabled(!running); });
}

void TCopiesTask::Start()
{
    // Files chosen on an earlier run are dropped each time the task starts.
    chosenFiles_.Clear();
    window_.ShowPage(filesPage_);
}

void TCopiesTask::NextBeforeFolders(QWidget* page)
{
    if (page == filesPage_) {
        // An empty choice shows message 357 and stays on the files page.
        if (!chosenFiles_.IsEmpty())
            window_.ShowPage(methodsPage_);
        else
            ShowInfo(window_.Text("357"));
    } else if (MethodChosen()) {
        // The archive box is hidden on the folders page for this task.
        foldersPage_.archiveBox()->setVisible(false);
        window_.ShowPage(folders_);
    }
}

void TCopiesTask::BackBeforeFolders(QWidget* page)
{
    if (page == methodsPage_)
        window_.ShowPage(filesPage_);
}

TMethodSet TCopiesTask::Methods() const
{
    TMethodSet methods = TFolderSearchTask::Methods();
    methods.Include(smEmpty);
    return methods;
}

std::optional<std::vector<std::string>> TCopiesTask::PrepareSearch(const TMethodSet& methods)
{
    // The copies are looked for among every file of the folders: no user filter.
    filter_.Clear();
    const std::vector<TChosenFile> chosen = chosenFiles_.ChosenFiles();
    // The alternatives depend on the chosen methods, so they are rebuilt from the same chosen list
    // that gives the paths.
    BuildAlternativeList(filter_.Alternatives, chosen, methods);
    std::vector<std::string> paths;
    for (const TChosenFile& file : chosen)
        paths.push_back(file.Path);
    return paths;
}

} // namespace ts::gui
