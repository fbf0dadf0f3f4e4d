#pragma once
// The filter dialog of the search-methods page: name masks, size, date and attributes,
// each any or a specific value. The filter changes only on OK, after its checks.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace ts {
class TLangList;
class TListFileGroupExt;
class TSearchFilter;
} // namespace ts

namespace ts::gui {

class TCheckedDateEdit;

// The mask histories: the stored entries into the box's list (its text stays), and
// the box's list and text back into the store.
void LoadComboHistory(const QString& name, QComboBox& combo);
void SaveComboHistory(const QString& name, const QComboBox& combo);

class TfrmFilter : public QDialog {
    Q_OBJECT
public:
    TfrmFilter(TSearchFilter& filter, TListFileGroupExt& groups, const TLangList& texts, QWidget* parent);
    void ApplyLanguage();

private:
    QWidget* CreateMaskTab();
    QWidget* CreateSizeTab();
    QWidget* CreateDateTab();
    QWidget* CreateAttrTab();
    void CreateMaskMenu();
    void LoadFilter();
    void RefreshEnabled();
    void DatePickerClick(TCheckedDateEdit* clicked);
    void MaskSelectClick(int target);
    void btnDefaultClick();
    void btnOKClick();
    // The first failed check shows its tab, focuses its control and says why.
    bool CheckControls();
    bool Refuse(QWidget* tab, QWidget* control, const QString& message);
    void WriteFilter();
    QComboBox* MaskTarget() const;

    TSearchFilter& filter_;
    TListFileGroupExt& groups_;
    const TLangList& texts_;
    int maskTarget_ = 1; // 1 included, 2 excluded

    QTabWidget* pgcFilter = nullptr;
    QWidget* tbsMask = nullptr;
    QWidget* tbsSize = nullptr;
    QWidget* tbsDate = nullptr;
    QWidget* tbsAttr = nullptr;
    QRadioButton* rbtMaskAny = nullptr;
    QRadioButton* rbtMaskSpecify = nullptr;
    QWidget* pnlMaskSpecify = nullptr;
    QRadioButton* rbtMaskIncluded = nullptr;
    QRadioButton* rbtMaskExcluded = nullptr;
    QComboBox* cmbMaskIncluded = nullptr;
    QComboBox* cmbMaskExcluded = nullptr;
    QPushButton* btnMaskIncludedSelect = nullptr;
    QPushButton* btnMaskExcludedSelect = nullptr;
    QRadioButton* rbtSizeAny = nullptr;
    QRadioButton* rbtSizeSpecify = nullptr;
    QComboBox* cmbSizeSpecify = nullptr;
    QSpinBox* edtSizeSpecifyFirst = nullptr;
    QLabel* lblSizeSpecifyAnd = nullptr;
    QSpinBox* edtSizeSpecifyLast = nullptr;
    QRadioButton* rbtDateAny = nullptr;
    QRadioButton* rbtDateSpecify = nullptr;
    QLabel* lblDateLeft = nullptr;
    TCheckedDateEdit* edtDateLeft = nullptr;
    QLabel* lblDateRight = nullptr;
    TCheckedDateEdit* edtDateRight = nullptr;
    QLabel* lblDateType = nullptr;
    QComboBox* cmbDateType = nullptr;
    QRadioButton* rbtAttrAny = nullptr;
    QRadioButton* rbtAttrSpecify = nullptr;
    QLabel* lblAttrInclude = nullptr;
    QCheckBox* cbxAttrReadOnlyInclude = nullptr;
    QCheckBox* cbxAttrHiddenInclude = nullptr;
    QLabel* lblAttrExclude = nullptr;
    QCheckBox* cbxAttrReadOnlyExclude = nullptr;
    QCheckBox* cbxAttrHiddenExclude = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnHelp = nullptr;
    QMenu* mnuMask = nullptr;
    QAction* mniMaskClear = nullptr;
    QAction* mniFilterGroupExt = nullptr;
};

} // namespace ts::gui
