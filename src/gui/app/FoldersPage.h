#pragma once
#include <QWidget>
#include <string>
#include <vector>
class QCheckBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QGroupBox;
namespace ts { class TLangList; }
namespace ts::gui {

class TFolderTree;
class TLinkLabel;

// The folder page below its top panel: boxFoldersClient with pnlOtherFolder/cbxFoldersITunes,
// cbxFolderSelectType, pgcFolders (a QStackedWidget: tbsFolderSelectSimple with trvFolders,
// tbsFolderSelectTune with btnFolderAdd, btnFolderDel, lbxFoldersInclude), cbxSearchArchive,
// lblMapDriveMount, lblMapDriveUnmount.
class TFoldersPage : public QWidget {
    Q_OBJECT
public:
    TFoldersPage(const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent = nullptr);
    void ApplyLanguage();
    void SetCreating(bool creating);        // notices stay silent while the window is created
    void ResetForFileSearch();             // tick cbxFolderSelectType (simple mode) and clear lbxFoldersInclude
    // The folders of the request: in simple mode the tree's ticked paths, in tuned mode the list's.
    std::vector<std::string> ChosenFolders() const;
    std::vector<std::string> TickedPaths() const;   // the tree's, read in both modes
    // The system-folder check before a search: false = stay on the page (choose again);
    // true = go on, with excluded set to the folders the search must not enter (possibly empty).
    bool CheckSystemFolders(std::vector<std::string>& excluded);
    QCheckBox* archiveBox() const;          // cbxSearchArchive
    QCheckBox* iTunesBox() const;           // cbxFoldersITunes
    void TickFolder(const QString& path);   // for tests and for a folder given on the command line
    // As btnFolderAdd does after the chooser returned it: an existing folder given by its full
    // path is listed once, as "/clean/path/"; anything else is refused with a message.
    void AddTunedFolder(const QString& path);
    // In tuned mode: false, after naming them, when listed folders no longer exist.
    bool CheckListedFoldersExist() const;

protected:
    // Folders dropped from a file manager are ticked (simple mode) or listed (tuned mode).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsSimpleMode() const;
    std::vector<std::string> TunedEntries() const;
    void cbxFolderSelectTypeClick(bool checked);
    void btnFolderAddClick();
    void btnFolderDelClick();
    void cbxSearchArchiveClick(bool checked);
    void ShowArchiveNotice(bool checked);
    void lblMapDriveMountClick();
    void lblMapDriveUnmountClick();
    void RunNetworkDrive(bool mount);

    const TLangList& texts_;
    QString& lastBrowsedFolder_;
    bool creating_ = false;
    QGroupBox* boxFoldersClient_ = nullptr;
    QCheckBox* cbxFoldersITunes_ = nullptr;
    QCheckBox* cbxFolderSelectType_ = nullptr;
    QStackedWidget* pgcFolders_ = nullptr;
    QWidget* tbsFolderSelectSimple_ = nullptr;
    QWidget* tbsFolderSelectTune_ = nullptr;
    TFolderTree* trvFolders_ = nullptr;
    QPushButton* btnFolderAdd_ = nullptr;
    QPushButton* btnFolderDel_ = nullptr;
    QListWidget* lbxFoldersInclude_ = nullptr;
    QCheckBox* cbxSearchArchive_ = nullptr;
    TLinkLabel* lblMapDriveMount_ = nullptr;
    TLinkLabel* lblMapDriveUnmount_ = nullptr;
};
}
