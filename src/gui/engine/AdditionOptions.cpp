/*
 * A dialog that edits the comparison options in place: music tags, file properties and, when
 * asked, a general tab for duplicate folders. The constructor builds the tabs, words them and
 * copies the options into the controls. OK copies the controls back into the shared options and
 * accepts; Cancel leaves them as they were. Click handlers keep artist or title ticked, and at
 * least one of name, extension and size. Defaults only refills the controls.
 */
#include "engine/AdditionOptions.h"

#include "engine/SearchOptions.h"
#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpForm.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

constexpr int kHelpTopic = 3;

// A percentage spin box from the given minimum to 100. QSpinBox clamps values into that range, so
// loading 10 into a box with minimum 20 shows 20.
QSpinBox* Percent(const char* name, int minimum, QWidget* parent)
{
    QSpinBox* box = Named<QSpinBox>(name, parent);
    box->setRange(minimum, 100);
    box->setSuffix(QStringLiteral("%"));
    return box;
}

// A tab: its comment, then rows of a box with its percentage (or the box alone).
QWidget* OptionTab(QWidget* tab, const char* name, QLabel* comment,
                   std::initializer_list<std::pair<QCheckBox*, QSpinBox*>> rows)
{
    tab->setObjectName(QString::fromLatin1(name));
    // Row 0 holds the comment across both columns; each pair then takes the next row, box on the
    // left and percentage on the right.
    auto* layout = new QGridLayout(tab);
    layout->addWidget(comment, 0, 0, 1, 2);
    int row = 1;
    for (const auto& [box, percent] : rows) {
        layout->addWidget(box, row, 0);
        if (percent != nullptr)
            layout->addWidget(percent, row, 1);
        ++row;
    }
    // The stretch row after the last pair keeps the rows at the top: for three pairs it is row 4.
    // Column 0 stretches so the percentages sit at the right edge.
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(0, 1);
    return tab;
}

} // namespace

TfrmAdditionOptions::TfrmAdditionOptions(TSearchOptions& options, const TLangList& texts, bool showGeneral,
                                         QWidget* parent)
    : QDialog(parent), options_(options), texts_(texts)
{
    setObjectName(QStringLiteral("frmAdditionOptions"));
    pgcOptions_ = Named<QTabWidget>("pgcOptions", this);
    // The dialog grows to show every tab whole, in whatever language.
    pgcOptions_->setUsesScrollButtons(false);
    pgcOptions_->setElideMode(Qt::ElideNone);

    // Tabs are made without a parent; addTab below reparents them to pgcOptions_.
    auto* music = new QWidget;
    lblMusicTagComment_ = Named<QLabel>("lblMusicTagComment", music);
    cbxMusicTagArtist_ = Named<QCheckBox>("cbxMusicTagArtist", music);
    edtMusicTagArtist_ = Percent("edtMusicTagArtist", 50, music);
    cbxMusicTagSong_ = Named<QCheckBox>("cbxMusicTagSong", music);
    edtMusicTagSong_ = Percent("edtMusicTagSong", 20, music);
    cbxMusicTagAlbumDiffer_ = Named<QCheckBox>("cbxMusicTagAlbumDiffer", music);
    tbsMusicTag_ = OptionTab(music, "tbsMusicTag", lblMusicTagComment_,
                             {{cbxMusicTagArtist_, edtMusicTagArtist_}, {cbxMusicTagSong_, edtMusicTagSong_},
                              {cbxMusicTagAlbumDiffer_, nullptr}});

    auto* property = new QWidget;
    lblFilePropertyComment_ = Named<QLabel>("lblFilePropertyComment", property);
    cbxFilePropertyName_ = Named<QCheckBox>("cbxFilePropertyName", property);
    edtFilePropertyName_ = Percent("edtFilePropertyName", 20, property);
    cbxFilePropertyExt_ = Named<QCheckBox>("cbxFilePropertyExt", property);
    edtFilePropertyExt_ = Percent("edtFilePropertyExt", 20, property);
    cbxFilePropertySize_ = Named<QCheckBox>("cbxFilePropertySize", property);
    tbsFileProperty_ = OptionTab(property, "tbsFileProperty", lblFilePropertyComment_,
                                 {{cbxFilePropertyName_, edtFilePropertyName_}, {cbxFilePropertyExt_, edtFilePropertyExt_},
                                  {cbxFilePropertySize_, nullptr}});

    // The general tab is always made, so its box exists for LoadControls and btnOKClick. Without
    // showGeneral it is only hidden, never added.
    tbsGeneral_ = Named<QWidget>("tbsGeneral", this);
    cbxDuplicateFolder_ = Named<QCheckBox>("cbxDuplicateFolder", tbsGeneral_);
    auto* general = new QVBoxLayout(tbsGeneral_);
    general->addWidget(cbxDuplicateFolder_);
    general->addStretch(1);

    // Tab titles are left empty here and set by ApplyLanguage.
    pgcOptions_->addTab(tbsMusicTag_, QString());
    pgcOptions_->addTab(tbsFileProperty_, QString());
    if (showGeneral)
        pgcOptions_->addTab(tbsGeneral_, QString());
    else
        tbsGeneral_->hide();

    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&btnOK_, "btnOK"}, {&btnCancel_, "btnCancel"}, {&btnDefault_, "btnDefault"}, {&btnHelp_, "btnHelp"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOptions_);
    layout->addLayout(buttons);

    // clicked fires only on user clicks, not on setChecked, so the handlers' own setChecked calls
    // and LoadControls trigger no further handling.
    for (QCheckBox* box : {cbxMusicTagArtist_, cbxMusicTagSong_})
        connect(box, &QCheckBox::clicked, this, [this, box] { MusicBoxClick(box); });
    for (QCheckBox* box : {cbxFilePropertyName_, cbxFilePropertyExt_, cbxFilePropertySize_})
        connect(box, &QCheckBox::clicked, this, [this, box] { PropertyBoxClick(box); });
    connect(btnOK_, &QPushButton::clicked, this, &TfrmAdditionOptions::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault_, &QPushButton::clicked, this, &TfrmAdditionOptions::btnDefaultClick);
    connect(btnHelp_, &QPushButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });

    // Texts are set before values; the controls show the options passed in, starting on tab 0.
    ApplyLanguage();
    LoadControls(options_);
    pgcOptions_->setCurrentIndex(0);
}

void TfrmAdditionOptions::ApplyLanguage()
{
    auto text = [this](const char* id) { return texts_.GetText(QString::fromLatin1(id)); };
    setWindowTitle(text("272"));
    pgcOptions_->setTabText(pgcOptions_->indexOf(tbsMusicTag_), text("274"));
    pgcOptions_->setTabText(pgcOptions_->indexOf(tbsFileProperty_), text("279"));
    // The general tab gets its title only when it was added; otherwise indexOf gives -1.
    if (int general = pgcOptions_->indexOf(tbsGeneral_); general >= 0)
        pgcOptions_->setTabText(general, text("303"));
    lblMusicTagComment_->setText(text("275"));
    cbxMusicTagArtist_->setText(text("276"));
    cbxMusicTagSong_->setText(text("277"));
    cbxMusicTagAlbumDiffer_->setText(text("278"));
    lblFilePropertyComment_->setText(text("2710"));
    cbxFilePropertyName_->setText(text("2711"));
    cbxFilePropertyExt_->setText(text("2712"));
    cbxFilePropertySize_->setText(text("2713"));
    cbxDuplicateFolder_->setText(text("301"));
    btnOK_->setText(text("209"));
    btnCancel_->setText(text("2010"));
    btnDefault_->setText(text("273"));
    btnHelp_->setText(text("361"));
}

void TfrmAdditionOptions::SelectTab(int tab)
{
    // -1 stands for the general tab. When that tab was not added, indexOf also gives -1 and, like
    // any index outside the tabs, changes nothing.
    int index = tab == -1 ? pgcOptions_->indexOf(tbsGeneral_) : tab;
    if (index >= 0 && index < pgcOptions_->count())
        pgcOptions_->setCurrentIndex(index);
}

void TfrmAdditionOptions::LoadControls(const TSearchOptions& options)
{
    // Only fills the controls; options is not kept, so btnDefaultClick can pass a local object.
    cbxMusicTagArtist_->setChecked(options.UseMusicTagArtist);
    edtMusicTagArtist_->setValue(options.MusicTagArtistPercent);
    cbxMusicTagSong_->setChecked(options.UseMusicTagSong);
    edtMusicTagSong_->setValue(options.MusicTagSongPercent);
    cbxMusicTagAlbumDiffer_->setChecked(options.UseMusicTagAlbumDiffer);
    cbxFilePropertyName_->setChecked(options.UseFilePropertyName);
    edtFilePropertyName_->setValue(options.FilePropertyNamePercent);
    cbxFilePropertyExt_->setChecked(options.UseFilePropertyExt);
    edtFilePropertyExt_->setValue(options.FilePropertyExtPercent);
    cbxFilePropertySize_->setChecked(options.UseFilePropertySize);
    cbxDuplicateFolder_->setChecked(options.SearchForDuplicateFolders);
}

// Comparing neither artist nor title would make every music file a duplicate.
void TfrmAdditionOptions::MusicBoxClick(QCheckBox* clicked)
{
    // Runs after the click has changed the box: with artist ticked and title unticked, unticking
    // artist ticks title again.
    if (!cbxMusicTagArtist_->isChecked() && !cbxMusicTagSong_->isChecked())
        (clicked == cbxMusicTagArtist_ ? cbxMusicTagSong_ : cbxMusicTagArtist_)->setChecked(true);
}

// The same for name, extension and size: one of them stays compared.
void TfrmAdditionOptions::PropertyBoxClick(QCheckBox* clicked)
{
    // Nothing to do while any of the three is still ticked.
    if (cbxFilePropertyName_->isChecked() || cbxFilePropertyExt_->isChecked() || cbxFilePropertySize_->isChecked())
        return;
    // Name and extension tick each other; unticking size as the last box ticks size itself again.
    if (clicked == cbxFilePropertyName_)
        cbxFilePropertyExt_->setChecked(true);
    else if (clicked == cbxFilePropertyExt_)
        cbxFilePropertyName_->setChecked(true);
    else
        cbxFilePropertySize_->setChecked(true);
}

void TfrmAdditionOptions::btnOKClick()
{
    // Only here are the shared options written; Cancel or closing the dialog rejects without
    // touching them.
    options_.UseMusicTagArtist = cbxMusicTagArtist_->isChecked();
    options_.MusicTagArtistPercent = edtMusicTagArtist_->value();
    options_.UseMusicTagSong = cbxMusicTagSong_->isChecked();
    options_.MusicTagSongPercent = edtMusicTagSong_->value();
    options_.UseMusicTagAlbumDiffer = cbxMusicTagAlbumDiffer_->isChecked();
    options_.UseFilePropertyName = cbxFilePropertyName_->isChecked();
    options_.FilePropertyNamePercent = edtFilePropertyName_->value();
    options_.UseFilePropertyExt = cbxFilePropertyExt_->isChecked();
    options_.FilePropertyExtPercent = edtFilePropertyExt_->value();
    options_.UseFilePropertySize = cbxFilePropertySize_->isChecked();
    options_.SearchForDuplicateFolders = cbxDuplicateFolder_->isChecked();
    accept();
}

void TfrmAdditionOptions::btnDefaultClick()
{
    // The defaults reach only the controls; options_ changes only if OK follows.
    TSearchOptions defaults;
    defaults.SetDefaults();
    LoadControls(defaults);
}

} // namespace ts::gui
