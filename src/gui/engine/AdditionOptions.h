#pragma once
// The search options dialog: how close music tags and file properties must be,
// and whether duplicate folders are searched. The options change only on OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace ts {
class TLangList;
class TSearchOptions;
} // namespace ts

namespace ts::gui {

class TfrmAdditionOptions : public QDialog {
    Q_OBJECT
public:
    // showGeneral: the general tab (duplicate folders), hidden in the copies task.
    TfrmAdditionOptions(TSearchOptions& options, const TLangList& texts, bool showGeneral, QWidget* parent = nullptr);
    void ApplyLanguage();
    // -1 the general tab, else the tab at that index.
    void SelectTab(int tab);

private:
    void LoadControls(const TSearchOptions& options);
    void MusicBoxClick(QCheckBox* clicked);
    void PropertyBoxClick(QCheckBox* clicked);
    void btnOKClick();
    void btnDefaultClick();

    TSearchOptions& options_;
    const TLangList& texts_;
    QTabWidget* pgcOptions_ = nullptr;
    QWidget* tbsMusicTag_ = nullptr;
    QWidget* tbsFileProperty_ = nullptr;
    QWidget* tbsGeneral_ = nullptr;
    QLabel* lblMusicTagComment_ = nullptr;
    QCheckBox* cbxMusicTagArtist_ = nullptr;
    QSpinBox* edtMusicTagArtist_ = nullptr;
    QCheckBox* cbxMusicTagSong_ = nullptr;
    QSpinBox* edtMusicTagSong_ = nullptr;
    QCheckBox* cbxMusicTagAlbumDiffer_ = nullptr;
    QLabel* lblFilePropertyComment_ = nullptr;
    QCheckBox* cbxFilePropertyName_ = nullptr;
    QSpinBox* edtFilePropertyName_ = nullptr;
    QCheckBox* cbxFilePropertyExt_ = nullptr;
    QSpinBox* edtFilePropertyExt_ = nullptr;
    QCheckBox* cbxFilePropertySize_ = nullptr;
    QCheckBox* cbxDuplicateFolder_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
};

} // namespace ts::gui
