#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include "results/FolderResultModel.h"
#include "results/GroupLineModel.h"
#include "results/ResultShow.h"
#include "results/ResultShowLoadImages.h"
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeView;
namespace ts::gui { class TResultPreview; }
namespace ts { class TUseFileList; class TLangList; class TUseFileProperty; }
namespace ts::gui {
enum class TMarkRule { Mark, Unmark, Invert };
// Everything of the results page below its top panel: the group box boxResultsClient
// (holding tbrResults, trvResult, splFolder, gbxFolderResult/grdFolderResult) and barResult.
class TResultsPage : public QWidget {
    Q_OBJECT
public:
    TResultsPage(TUseFileList& fileList, const TLangList& texts, QWidget* parent = nullptr);
    ~TResultsPage() override;               // stops the thumbnail worker
    void ApplyLanguage();                   // hints, menu captions, column titles 2063..2066, gbxFolderResult 302, status
    void SetMethodCaption(const QString& caption); // title of boxResultsClient
    // Fills both views with the method's groups in the given row order (the grouping's order).
    void ShowMethod(int method, const std::vector<std::int32_t>& rows);
    void ClearResult();                     // stops thumbnails at once, empties both views
    bool IsEmpty() const;                   // no row in trvResult
    TResultTable ShownTable() const;        // the captions and rows of trvResult in their current order
    void ReapplySort();                     // re-sorts by the current sort column, if any
    void UpdateResultStatus();
    const TUseFileProperty* SelectedResultFile() const; // none unless the page is visible and a row is selected
    void SetRowsMark(TMarkRule rule, std::int32_t folderIndex = -1);
    // The rows shown, for the automatic selection; MarkRows runs a marking over them
    // in one layout change and then updates the status.
    TResultModel& Model() { return *model_; }
    void MarkRows(const std::function<void(TMarkerRows&)>& marking);
    void StopThumbnails();
    void SetThumbnailQueueLimit(int limit); // screen height div 60, set by the main window
    QToolBar* toolBar() const { return tbrResults_; } // the main window sets the button images
protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override; // a new palette gives new group colours
Q_SIGNALS:
    void selectAutomaticallyRequested();   // btnSelectAutomatically / mniSelectAutomatically
    void saveResultRequested();            // btnSaveResult / mniSaveResult
private Q_SLOTS:
    void trvResultHeaderClick(int column);
    void trvResultChecking();
    void grdFolderResultChecking(std::int32_t folderIndex, bool checked);
    void btnRunClick();
    void btnSelectClick();
    void btnSelectCopiesClick();
    void btnSelectAllClick();
    void btnSelectNoneClick();
    void btnSelectInvertClick();
    void mniOpenFolderClick();
    void mniCopyPathClick();
    void mniGroupLinesClick(bool shown);
    void mniPreviewClick(bool shown);
    void thumbnailMade(quint64 generation, int row, const QImage& image, int pictureWidth, int pictureHeight);
private:
    struct TCommand { QAction* button; QAction* menuItem; const char* textId; };
    void buildCommands();
    void addCommand(const char* name, const char* textId, void (TResultsPage::*handler)(), bool separatorAfter);
    QAction* addMenuItem(const char* name, const char* textId);
    int selectedRow() const; // row of model_; -1 unless the page is visible and a row is selected
    std::int32_t selectedDiskFile() const; // the selected file, or the archive of a member; -1 when none
    void fitColumns();
    void applyGroupColours();
    void updatePreview();
    void trvResultBeforeItemPaint(int row);
    void startThumbnails();
    void publishQueue();
    void setRowsMarkChanged(int first, int last);

    TUseFileList& fileList_;
    const TLangList& texts_;
    TResultModel* model_;
    TGroupLineModel* lines_;
    TFolderResultModel* folderModel_;
    QGroupBox* boxResultsClient_;
    QToolBar* tbrResults_;
    QMenu* mnuResults_;
    QTreeView* trvResult_;
    QSplitter* splPreview_;
    QSplitter* splFolder_;
    TResultPreview* preview_;
    QGroupBox* gbxFolderResult_;
    QTreeView* grdFolderResult_;
    QStatusBar* barResult_;
    QLabel* statusPanel_;
    std::vector<TCommand> commands_;
    std::vector<std::pair<QAction*, const char*>> menuItems_; // the menu's own items and their text IDs
    QAction* mniGroupLines_ = nullptr;
    QAction* mniPreview_ = nullptr;
    std::optional<TFileKinds> kinds_; // read from the media module on the first fill

    bool folderSplitSet_ = false;  // the folder grid's share was restored or given once
    bool previewSplitSet_ = false; // the same for the preview pane
    bool sortBusy_ = false;
    bool reapplySort_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

    TThumbnailQueue thumbnailQueue_;
    QPointer<TResultShowLoadImages> thumbnailLoader_;
    quint64 thumbnailGeneration_ = 0; // what a stopped loader still sends is dropped
};
}
