#pragma once
// The automatic selection dialog: marks rows of the list shown by a criterion inside
// every group (one file per group stays unmarked), by folders or by extensions; each
// tab's OK button applies that tab and closes. Nothing is kept between openings.

#include "results/MarkerRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ts {
class TLangList;
class TUseFileList;
} // namespace ts

namespace ts::gui {

class TMarkerExtensionList;
class TMarkerFolderTree;
class TResultsPage;

class TfrmMarker : public QDialog {
    Q_OBJECT
public:
    TfrmMarker(TUseFileList& fileList, TResultsPage& page, const TLangList& texts, QWidget* parent = nullptr);

    const TMarkerFilter& Filter() const { return filter_; }
    // What the criterion tab keeps of each group.
    TKeepRule KeepRule() const;

private:
    QWidget* CreateCriterionsTab();
    QWidget* CreateFoldersTab();
    QWidget* CreateExtensionsTab();
    void ApplyLanguage();
    void FillLists();
    void btnCriterionsOkClick();
    void btnFoldersOkClick();
    void btnExtensionsOkClick();
    void btnFilterClick();
    void ShowFilterState();

    TUseFileList& fileList_; // a date rule reads the dates a loaded result lacks
    TResultsPage& page_;
    const TLangList& texts_;
    TMarkerFilter filter_;

    QTabWidget* pgcMarker_ = nullptr;
    QWidget* tbsCriterions_ = nullptr;
    QGroupBox* boxCriterions_ = nullptr;
    QRadioButton* rbtDateCreate_ = nullptr;
    QComboBox* cmbDateCreate_ = nullptr;
    QRadioButton* rbtDateUpdate_ = nullptr;
    QComboBox* cmbDateUpdate_ = nullptr;
    QRadioButton* rbtSize_ = nullptr;
    QComboBox* cmbSize_ = nullptr;
    QCheckBox* cbxNotUseCheked_ = nullptr;
    QPushButton* btnFilter_ = nullptr;
    QPushButton* btnCriterionsOk_ = nullptr;
    QPushButton* btnCriterionsCancel_ = nullptr;
    QPushButton* btnHelp1_ = nullptr;
    QWidget* tbsFolders_ = nullptr;
    QGroupBox* boxFolders_ = nullptr;
    TMarkerFolderTree* trvFolders_ = nullptr;
    QRadioButton* rbtFoldersCheck_ = nullptr;
    QRadioButton* rbtFoldersUnCheck_ = nullptr;
    QPushButton* btnFoldersOk_ = nullptr;
    QPushButton* btnFoldersCancel_ = nullptr;
    QPushButton* btnHelp2_ = nullptr;
    QWidget* tbsExtensions_ = nullptr;
    QGroupBox* boxExtensions_ = nullptr;
    TMarkerExtensionList* lbxExtensions_ = nullptr;
    QRadioButton* rbtExtensionsCheck_ = nullptr;
    QRadioButton* rbtExtensionsUnCheck_ = nullptr;
    QPushButton* btnExtensionsOk_ = nullptr;
    QPushButton* btnExtensionsCancel_ = nullptr;
    QPushButton* btnHelp3_ = nullptr;
};

} // namespace ts::gui
