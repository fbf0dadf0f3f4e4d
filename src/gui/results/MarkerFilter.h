#pragma once
// The exclusions of the automatic selection: folders and extensions whose files the
// criterion must not mark. It edits the filter of its owner, the TfrmMarker, on OK.

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ts {
class TLangList;
class TMarkerFilter;
} // namespace ts

namespace ts::gui {

class TLinkLabel;
class TMarkerExtensionList;
class TMarkerFolderTree;

class TfrmMarkerFilter : public QDialog {
    Q_OBJECT
public:
    // folders and extensions: the owner's tree and list, copied.
    TfrmMarkerFilter(TMarkerFilter& filter, const TMarkerFolderTree& folders, const TMarkerExtensionList& extensions,
                     const TLangList& texts, QWidget* parent = nullptr);

private:
    void ApplyLanguage();
    void ApplyEnableStates();
    void SetAllExtensions(bool checked);
    void btnOKClick();

    TMarkerFilter& filter_;
    const TLangList& texts_;
    QTabWidget* pgcFilter_ = nullptr;
    QWidget* tbsFolders_ = nullptr;
    QRadioButton* rbtAllFolders_ = nullptr;
    QRadioButton* rbtFolderSpecify_ = nullptr;
    TMarkerFolderTree* trvFolders_ = nullptr;
    QWidget* tbsExtensions_ = nullptr;
    QRadioButton* rbtAllTypeFiles_ = nullptr;
    QRadioButton* rbtTypeFilesSpecify_ = nullptr;
    TMarkerExtensionList* lbxExtensions_ = nullptr;
    TLinkLabel* lblTypeFilesSelectAll_ = nullptr;
    TLinkLabel* lblTypeFilesUnselectAll_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace ts::gui
