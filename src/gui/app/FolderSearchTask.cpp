/*
 * Runs the part that both searches share. Next and Back handle the folder page here and leave
 * every other page to the subclass. Next on the folder page checks the choice, stores it and runs
 * the search inside the main window's group finding. RunSearch fills the window's file list with
 * the request, lets the subclass name its chosen files, initialises the step storage for the
 * methods and then runs the file search. excludedFolders_ is refilled by the system folder check
 * on each Next and read by RunSearch.
 */
#include "app/FolderSearchTask.h"

#include "app/FoldersPage.h"
#include "app/IconAnimation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SearchChoices.h"
#include "app/SearchTray.h"
#include "app/StepStorage.h"
#include "engine/SearchSequence.h"
#include "shell/Language.h"
#include "shell/FolderChoice.h"
#include "widgets/ErrorTexts.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QScopeGuard>

#include <algorithm>

namespace ts::gui {

namespace {

const QString kFoldersSetting = QStringLiteral("SearchFolders");

// Paths the message names; the rest are counted.
constexpr std::size_t kSkippedNamed = 5;

// After a search that could not look everywhere: how much it left out and where.
QString SkippedMessage(TfrmMain& main, const TSkippedPaths& skipped)
{
    // The first line counts every skipped path. Then up to kSkippedNamed kept paths follow, each
    // with its reason. Example: 8 skipped, at least 5 of them kept, gives 5 named lines and a last
    // line for the other 3.
    QString text = main.CountedText("20160", skipped.Count()) + QStringLiteral("\n");
    const std::vector<TSkippedPath>& kept = skipped.Kept();
    for (std::size_t k = 0; k < std::min(kept.size(), kSkippedNamed); ++k)
        text += QStringLiteral("\n") + QString::fromUtf8(kept[k].Path) + QStringLiteral(" (")
            + ErrorText(main.LangList(), kept[k].Reason()) + QLatin1Char(')');
    if (skipped.Count() > static_cast<std::int64_t>(kSkippedNamed))
        text += QStringLiteral("\n")
            + FormatText(main.Text("20161"), {QString::number(skipped.Count() - static_cast<std::int64_t>(kSkippedNamed))});
    return text;
}

} // namespace

TFolderSearchTask::TFolderSearchTask(TfrmMain& window, QWidget* methodsPage, std::vector<QCheckBox*> methodBoxes,
                                     QWidget* folders, TFoldersPage& foldersPage, QString methodsSetting)
    : window_(window), methodsPage_(methodsPage), methodBoxes_(std::move(methodBoxes)), folders_(folders),
      foldersPage_(foldersPage), methodsSetting_(std::move(methodsSetting))
{
}

void TFolderSearchTask::Next(QWidget* page)
{
    if (page == folders_)
        NextOnFolders();
    else
        NextBeforeFolders(page);
}

void TFolderSearchTask::Back(QWidget* page)
{
    // Back from the folder page goes straight to the methods page. The subclass's own pages handle
    // their own Back.
    if (page == folders_)
        window_.ShowPage(methodsPage_);
    else
        BackBeforeFolders(page);
}

bool TFolderSearchTask::MethodChosen() const
{
    if (std::any_of(methodBoxes_.begin(), methodBoxes_.end(), [](QCheckBox* box) { return box->isChecked(); }))
        return true;
    ShowInfo(window_.Text("20240"));
    return false;
}

TMethodSet TFolderSearchTask::Methods() const
{
    TMethodSet methods;
    for (std::size_t i = 0; i < methodBoxes_.size(); ++i)
        if (methodBoxes_[i]->isChecked())
            methods.Include(static_cast<int>(i) + 1);
    return methods;
}

void TFolderSearchTask::LoadChoices() { LoadTicks(methodsSetting_, methodBoxes_); }

void TFolderSearchTask::TickLastFolders()
{
    for (const QString& folder : LoadFolders(kFoldersSetting))
        foldersPage_.TickFolder(folder);
}

void TFolderSearchTask::StoreChoices() const
{
    StoreTicks(methodsSetting_, methodBoxes_);
    StoreFolders(kFoldersSetting, foldersPage_.TickedPaths());
}

void TFolderSearchTask::NextOnFolders()
{
    // Cleared first, so a failed folder check leaves no exclusions from an earlier Next.
    excludedFolders_.clear();
    if (!foldersPage_.CheckListedFoldersExist() || !foldersPage_.CheckSystemFolders(excludedFolders_))
        return;
    const std::vector<std::string> folders = foldersPage_.ChosenFolders();
    const bool library = foldersPage_.iTunesBox()->isChecked();
    // A ticked library box is enough to search even with no folders chosen.
    if (folders.empty() && !library) {
        ShowInfo(window_.Text("2038"));
        return;
    }
    // Every folder chosen left out as a system folder: the search would find nothing.
    if (FoldersLeft(folders, excludedFolders_).empty() && !library) {
        ShowInfo(window_.Text("20650"));
        return;
    }
    // Stored only after every check has passed, and before the search starts.
    StoreChoices();
    window_.FindGroups(folders_, true, [&](TProgress& progress) {
        RunSearch(folders, progress);
        const TUseFileList& files = window_.FileList();
        // Checked inside the run, after the search has filled the file list, so the warning covers
        // this search only.
        if (!files.Skipped.Empty())
            ShowWarning(SkippedMessage(window_, files.Skipped));
    });
}

void TFolderSearchTask::RunSearch(const std::vector<std::string>& folders, TProgress& progress)
{
    window_.SearchTray().SearchStart();
    // The guard ends the tray's search state on every way out of this method, exceptions included.
    const auto end = qScopeGuard([this] { window_.SearchTray().SearchEnd(); });
    const TMethodSet methods = Methods();
    TUseFileList& files = window_.FileList();
    files.Clear();
    files.SetRequest(methods, folders, foldersPage_.iTunesBox()->isChecked(),
                     foldersPage_.archiveBox()->isChecked() ? "zr" : "", excludedFolders_);
    files.LibraryFile = window_.MusicLibraryFile();
    files.Fingerprints = FingerprintSettings();
    // Asked after the request is set and before the step storage is initialised. nullopt is passed
    // on as a null list.
    const std::optional<std::vector<std::string>> chosen = PrepareSearch(methods);
    window_.StepStorage().Init(methods);
    RunFileSearch(files, chosen ? &*chosen : nullptr, window_.GroupRows(), progress);
}

} // namespace ts::gui
