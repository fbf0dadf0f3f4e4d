#pragma once
// The restore page below its top panel (tbsRestoreFiles): boxRestoreFilesClient with
// the toolbar tbrRestoreFiles, the tree trvRestoreFiles of a moved-files folder,
// cbxRestoreCreateDir, cbxRestoreCopyExist and the status bar barRestoreFiles.

#include "results/MovedFiles.h"
#include "results/RestoreFileShow.h"

#include <QGroupBox>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QTreeView;

namespace ts { class TLangList; }

namespace ts::gui {

class TRestoreFilesLoad;

class TRestorePage : public QGroupBox {
    Q_OBJECT
public:
    TRestorePage(const TLangList& texts, QWidget* parent = nullptr);
    ~TRestorePage() override;

    // Clears the tree and lists the folder on a worker; listingRunning tells when it ends.
    void StartListing(const std::string& folder);
    void StopListing();
    void Clear();
    bool Listing() const;

    std::vector<TRestoreEntry> CheckedFiles() const { return model_->CheckedFiles(); }
    // The entries of the folder that are never restored, each of which the report names.
    const std::vector<TRestoreEntry>& Skipped() const { return skipped_; }
    TRestoreOptions Options() const;
    // The selected file row, when the page is visible; none otherwise.
    const TRestoreFileShow* SelectedRestoreFile() const;
    void UpdateRestoreStatus();
    TRestoreFileModel& model() const { return *model_; }

Q_SIGNALS:
    void listingRunning(bool running);

private:
    void UpdateRestoreStatus(std::int64_t files, std::int64_t size, std::int64_t checkedFiles,
                             std::int64_t checkedSize);
    void EntriesListed(std::uint64_t generation, std::vector<TRestoreEntry> entries);
    void btnRestoreRunClick();
    void btnRestoreSelectClick();

    const TLangList& texts_;
    TRestoreFileModel* model_;
    QTreeView* trvRestoreFiles_;
    QCheckBox* cbxRestoreCreateDir_;
    QCheckBox* cbxRestoreCopyExist_;
    QLabel* statusPanel_;
    std::unique_ptr<TRestoreFilesLoad> loader_;
    std::uint64_t generation_ = 0; // batches of a stopped listing are dropped
    std::int64_t listedFiles_ = 0;
    std::int64_t listedSize_ = 0;
    std::vector<TRestoreEntry> skipped_;
};

} // namespace ts::gui
