/*
 * Drives the search for every group of like files. Start opens the methods page, and Next there
 * checks that a method is ticked and prepares the folder page with the archive box shown. From the
 * folder page on, the shared folder search takes over. The filter button opens the filter dialog
 * and then shows whether a filter is set. Method and archive ticks are loaded and stored under
 * their own settings keys, on top of what the base class keeps.
 */
#include "app/FileSearchTask.h"

#include "app/FoldersPage.h"
#include "app/Main.h"
#include "app/SearchChoices.h"
#include "filter/Filter.h"
#include "filter/SearchFilter.h"

#include <QCheckBox>
#include <QPushButton>

#include <array>

namespace ts::gui {

namespace {

const QString kMethodsSetting = QStringLiteral("SearchMethods");
const QString kArchivesSetting = QStringLiteral("SearchArchives");

} // namespace

TFileSearchTask::TFileSearchTask(TfrmMain& window, QWidget* methodsPage, std::vector<QCheckBox*> methodBoxes,
                                 QPushButton* filterButton, QWidget* folders, TFoldersPage& foldersPage,
                                 TSearchFilter& filter, TListFileGroupExt& fileGroups, TLangList& langList)
    : TFolderSearchTask(window, methodsPage, std::move(methodBoxes), folders, foldersPage, kMethodsSetting),
      filterButton_(filterButton), filter_(filter), fileGroups_(fileGroups), langList_(langList)
{
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(filterButton_, &QPushButton::clicked, &window_, [this] { btnFilterClick(); });
}

void TFileSearchTask::Start() { window_.ShowPage(methodsPage_); }

void TFileSearchTask::Shown(QWidget* page)
{
    if (page == methodsPage_)
        ShowFilterState();
}

void TFileSearchTask::NextBeforeFolders(QWidget* /*page*/)
{
    if (!MethodChosen())
        return;
    // Puts the page back on the tree and empties the tuned list, so tuned entries from an earlier
    // visit are not searched.
    foldersPage_.ResetForFileSearch();
    foldersPage_.archiveBox()->setVisible(true);
    window_.ShowPage(folders_);
}

std::optional<std::vector<std::string>> TFileSearchTask::PrepareSearch(const TMethodSet& /*methods*/)
{
    // There is no list of chosen files here, so RunSearch hands the file search a null list and
    // every group is looked for.
    return std::nullopt;
}

void TFileSearchTask::LoadChoices()
{
    TFolderSearchTask::LoadChoices();
    LoadTicks(kArchivesSetting, std::array{foldersPage_.archiveBox()});
    TickLastFolders();
}

void TFileSearchTask::StoreChoices() const
{
    TFolderSearchTask::StoreChoices();
    StoreTicks(kArchivesSetting, std::array{foldersPage_.archiveBox()});
}

void TFileSearchTask::btnFilterClick()
{
    TfrmFilter dialog(filter_, fileGroups_, langList_, &window_);
    dialog.exec();
    // Runs however the dialog was closed, so the button shows the filter as it now stands.
    ShowFilterState();
}

void TFileSearchTask::ShowFilterState()
{
    const bool filtered = !filter_.IsEmpty();
    filterButton_->setChecked(filtered);
    QFont font = filterButton_->font();
    font.setBold(filtered);
    filterButton_->setFont(font);
}

} // namespace ts::gui
