/*
 * Edits a marker filter through two tabs, one for folders and one for extensions, each choosing
 * between all entries and a ticked subset. The constructor copies the owner's folder tree and
 * extension list, ticks the entries the filter already holds, and selects the matching radio
 * buttons. The radios then decide which controls are enabled. Only OK writes back: it checks both
 * tabs, then clears the filter and refills it, so Cancel leaves the filter as it was.
 */
#include "results/MarkerFilter.h"

#include "results/MarkerLists.h"
#include "results/MarkerRules.h"
#include "widgets/DialogButtons.h"
#include "widgets/LinkLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include "shell/Language.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ts::gui {

TfrmMarkerFilter::TfrmMarkerFilter(TMarkerFilter& filter, const TMarkerFolderTree& folders,
                                   const TMarkerExtensionList& extensions, const TLangList& texts, QWidget* parent)
    : QDialog(parent), filter_(filter), texts_(texts)
{
    setObjectName(QStringLiteral("frmMarkerFilter"));
    pgcFilter_ = Named<QTabWidget>("pgcFilter", this);

    tbsFolders_ = Named<QWidget>("tbsFolders");
    rbtAllFolders_ = Named<QRadioButton>("rbtAllFolders", tbsFolders_);
    rbtFolderSpecify_ = Named<QRadioButton>("rbtFolderSpecify", tbsFolders_);
    trvFolders_ = new TMarkerFolderTree("trvFolders", tbsFolders_);
    auto* folderLayout = new QVBoxLayout(tbsFolders_);
    folderLayout->addWidget(rbtAllFolders_);
    folderLayout->addWidget(rbtFolderSpecify_);
    folderLayout->addWidget(trvFolders_, 1);

    tbsExtensions_ = Named<QWidget>("tbsExtensions");
    rbtAllTypeFiles_ = Named<QRadioButton>("rbtAllTypeFiles", tbsExtensions_);
    rbtTypeFilesSpecify_ = Named<QRadioButton>("rbtTypeFilesSpecify", tbsExtensions_);
    lbxExtensions_ = new TMarkerExtensionList("lbxExtensions", tbsExtensions_);
    lblTypeFilesSelectAll_ = new TLinkLabel("lblTypeFilesSelectAll", tbsExtensions_);
    lblTypeFilesUnselectAll_ = new TLinkLabel("lblTypeFilesUnselectAll", tbsExtensions_);
    auto* links = new QHBoxLayout;
    links->addWidget(lblTypeFilesSelectAll_);
    links->addWidget(lblTypeFilesUnselectAll_);
    links->addStretch();
    auto* extensionLayout = new QVBoxLayout(tbsExtensions_);
    extensionLayout->addWidget(rbtAllTypeFiles_);
    extensionLayout->addWidget(rbtTypeFilesSpecify_);
    extensionLayout->addWidget(lbxExtensions_, 1);
    extensionLayout->addLayout(links);

    pgcFilter_->addTab(tbsFolders_, QString());
    pgcFilter_->addTab(tbsExtensions_, QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcFilter_);
    // The row receives the addresses of btnOK_ and btnCancel_, and the connects below use those
    // pointers, so they must come after this call.
    layout->addLayout(DialogButtonRow(this, {{&btnOK_, "btnOK"}, {&btnCancel_, "btnCancel"}}));

    // Every radio toggle recomputes the enabled states of both tabs, so one slot serves all four
    // buttons.
    for (QRadioButton* radio : {rbtAllFolders_, rbtFolderSpecify_, rbtAllTypeFiles_, rbtTypeFilesSpecify_})
        connect(radio, &QRadioButton::toggled, this, &TfrmMarkerFilter::ApplyEnableStates);
    connect(lblTypeFilesSelectAll_, &TLinkLabel::clicked, this, [this] { SetAllExtensions(true); });
    connect(lblTypeFilesUnselectAll_, &TLinkLabel::clicked, this, [this] { SetAllExtensions(false); });
    connect(btnOK_, &QPushButton::clicked, this, &TfrmMarkerFilter::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Texts go in before the lists are copied. CopyFrom clears every tick, so the check states
    // come from the filter alone, not from the owner's ticks.
    ApplyLanguage();
    trvFolders_->CopyFrom(folders);
    lbxExtensions_->CopyFrom(extensions);
    // The tree's SetChecks blocks signals, so ticks restored from the filter are not passed on to
    // descendants: a stored folder is ticked without its subfolders unless they were stored too.
    trvFolders_->SetChecks([this](const std::string& path) { return filter_.HasFolder(path); });
    lbxExtensions_->SetChecks([this](const std::string& extension) { return filter_.HasExtension(extension); });
    (filter_.AnyFolder() ? rbtFolderSpecify_ : rbtAllFolders_)->setChecked(true);
    (filter_.AnyExtension() ? rbtTypeFilesSpecify_ : rbtAllTypeFiles_)->setChecked(true);
    // Called directly so the enabled states match the radios even if no toggled signal fired
    // above.
    ApplyEnableStates();
    pgcFilter_->setCurrentWidget(tbsFolders_);
    // The dialog gets a fixed size: its layout's hint, but at least 330 by 279 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(330, 279)));
}

void TfrmMarkerFilter::ApplyLanguage()
{
    // The tab titles are set by index because both tabs were added with empty text.
    auto text = [this](const char* id) { return texts_.GetText(QString::fromLatin1(id)); };
    setWindowTitle(text("262"));
    pgcFilter_->setTabText(pgcFilter_->indexOf(tbsFolders_), text("291"));
    pgcFilter_->setTabText(pgcFilter_->indexOf(tbsExtensions_), text("294"));
    rbtAllFolders_->setText(text("292"));
    rbtFolderSpecify_->setText(text("293"));
    rbtAllTypeFiles_->setText(text("295"));
    rbtTypeFilesSpecify_->setText(text("296"));
    lblTypeFilesSelectAll_->SetLinkText(text("297"));
    lblTypeFilesUnselectAll_->SetLinkText(text("298"));
    btnOK_->setText(text("209"));
    btnCancel_->setText(text("2010"));
}

// The folder tree is usable only while its specify radio is checked. The extension list and both
// select links follow the other specify radio.
void TfrmMarkerFilter::ApplyEnableStates()
{
    trvFolders_->setEnabled(rbtFolderSpecify_->isChecked());
    const bool extensions = rbtTypeFilesSpecify_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lbxExtensions_, lblTypeFilesSelectAll_, lblTypeFilesUnselectAll_})
        control->setEnabled(extensions);
}

void TfrmMarkerFilter::SetAllExtensions(bool checked)
{
    // Ticks or unticks every extension whatever its text. The list has no propagation, so each
    // item is set on its own.
    lbxExtensions_->SetChecks([checked](const std::string&) { return checked; });
    ApplyEnableStates();
}

void TfrmMarkerFilter::btnOKClick()
{
    const std::vector<std::string> folders = trvFolders_->CheckedPaths();
    const std::vector<std::string> extensions = lbxExtensions_->CheckedExtensions();
    // A specify choice with nothing ticked is refused: its tab is brought forward, an info box
    // appears, and the dialog stays open with the filter untouched. Folders are checked first, so
    // when both are empty only the folder message shows.
    if (rbtFolderSpecify_->isChecked() && folders.empty()) {
        pgcFilter_->setCurrentWidget(tbsFolders_);
        ShowInfo(texts_.GetText(QStringLiteral("299")), this);
        return;
    }
    if (rbtTypeFilesSpecify_->isChecked() && extensions.empty()) {
        pgcFilter_->setCurrentWidget(tbsExtensions_);
        ShowInfo(texts_.GetText(QStringLiteral("2910")), this);
        return;
    }
    // The filter is rebuilt from scratch. A tab left on its all radio adds nothing, so that side
    // stays empty, and the constructor reads an empty side back as the all choice.
    filter_.Clear();
    if (rbtFolderSpecify_->isChecked())
        for (const std::string& folder : folders)
            filter_.AddFolder(folder);
    if (rbtTypeFilesSpecify_->isChecked())
        for (const std::string& extension : extensions)
            filter_.AddExtension(extension);
    accept();
}

} // namespace ts::gui
