/*
 * Holds the helpers that read and write the on/off and fingerprint settings, and the Options
 * dialog built on them. The constructor lays out four group boxes and the button row, applies the
 * texts, then loads the language list and the stored choices. A language picked in the combo box
 * takes effect at once: it is set, stored and announced through languageChanged. The tray,
 * animation and fingerprint choices are written only by OK, so Cancel leaves them as stored, while
 * the clear button empties the fingerprint store right away.
 */
#include "app/Options.h"

#include "engine/FingerprintStore.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpForm.h"
#include "widgets/NamedWidget.h"
#include "widgets/SizeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

const QString kMinimizeToTray = QStringLiteral("MinimizeToTrayOfFind");
const QString kAnimationIcon = QStringLiteral("AnimationIcon");
const QString kRememberFingerprints = QStringLiteral("RememberFingerprints");
constexpr int kHelpTopic = 21;

} // namespace

bool ReadOptionOn(const QString& name)
{
    // A missing value falls back to "1", so an option never stored reads as on.
    return ReadStringValue(name, QStringLiteral("1")) == QLatin1String("1");
}

void WriteOptionOn(const QString& name, bool on)
{
    // Off is written as "2"; ReadOptionOn counts any value other than "1" as off.
    WriteStringValue(name, on ? QStringLiteral("1") : QStringLiteral("2"));
}

TFingerprintOptions FingerprintSettings()
{
    TFingerprintOptions options;
    options.Use = ReadOptionOn(kRememberFingerprints);
    // The stored number of days, or the struct's default when none is stored.
    options.Limits.MaxAgeDays = ReadIntegerValue(QStringLiteral("FingerprintDays"), options.Limits.MaxAgeDays);
    // The setting is in megabytes. The default is shifted down by 20 bits to give its megabyte
    // count, rounding down, and the value read is widened to 64 bits before shifting back up, so
    // 4096 stored gives 4096 << 20 = 4294967296 bytes, more than a 32-bit int holds.
    options.Limits.MaxBytes = std::int64_t{ReadIntegerValue(QStringLiteral("FingerprintMegabytes"),
                                                            static_cast<int>(options.Limits.MaxBytes >> 20))}
        << 20;
    return options;
}

TfrmOptions::TfrmOptions(TLangList& langList, QWidget* parent)
    : QDialog(parent)
    , langList_(langList)
    , boxLanguage_(Named<QGroupBox>("boxLanguage", this))
    , cmbLanguage_(Named<QComboBox>("cmbLanguage", boxLanguage_))
    , lblTranslator_(Named<QLabel>("lblTranslator", boxLanguage_))
    , boxTray_(Named<QGroupBox>("boxTray", this))
    , rbtMinimizeToTrayOfFind_(Named<QRadioButton>("rbtMinimizeToTrayOfFind", boxTray_))
    , rbtNoMinimizeToTrayOfFind_(Named<QRadioButton>("rbtNoMinimizeToTrayOfFind", boxTray_))
    , boxAnimationIcon_(Named<QGroupBox>("boxAnimationIcon", this))
    , rbtAnimationIcon_(Named<QRadioButton>("rbtAnimationIcon", boxAnimationIcon_))
    , rbtNoAnimationIcon_(Named<QRadioButton>("rbtNoAnimationIcon", boxAnimationIcon_))
    , boxFingerprints_(Named<QGroupBox>("boxFingerprints", this))
    , chkRememberFingerprints_(Named<QCheckBox>("chkRememberFingerprints", boxFingerprints_))
    , lblFingerprintSize_(Named<QLabel>("lblFingerprintSize", boxFingerprints_))
    , btnClearFingerprints_(Named<QPushButton>("btnClearFingerprints", boxFingerprints_))
{
    setObjectName(QStringLiteral("frmOptions"));

    auto* languageLayout = new QVBoxLayout(boxLanguage_);
    languageLayout->addWidget(cmbLanguage_);
    languageLayout->addWidget(lblTranslator_);
    auto* trayLayout = new QVBoxLayout(boxTray_);
    trayLayout->addWidget(rbtMinimizeToTrayOfFind_);
    trayLayout->addWidget(rbtNoMinimizeToTrayOfFind_);
    auto* animationLayout = new QVBoxLayout(boxAnimationIcon_);
    animationLayout->addWidget(rbtAnimationIcon_);
    animationLayout->addWidget(rbtNoAnimationIcon_);
    auto* fingerprintLayout = new QVBoxLayout(boxFingerprints_);
    fingerprintLayout->addWidget(chkRememberFingerprints_);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(lblFingerprintSize_, 1);
    sizeRow->addWidget(btnClearFingerprints_);
    fingerprintLayout->addLayout(sizeRow);
    QHBoxLayout* buttons =
        DialogButtonRow(this, {{&btnOk_, "btnOk"}, {&btnCancel_, "btnCancel"}, {&btnHelp_, "btnHelp"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boxLanguage_);
    layout->addWidget(boxTray_);
    layout->addWidget(boxAnimationIcon_);
    layout->addWidget(boxFingerprints_);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout and keeps it there, so it follows the text
    // lengths whenever ApplyLanguage changes them.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ApplyLanguage();
    const TLanguageNames names = langList_.LanguageNames();
    cmbLanguage_->addItems(names.Names);
    cmbLanguage_->setCurrentIndex(names.Selected);
    (ReadOptionOn(kMinimizeToTray) ? rbtMinimizeToTrayOfFind_ : rbtNoMinimizeToTrayOfFind_)->setChecked(true);
    (ReadOptionOn(kAnimationIcon) ? rbtAnimationIcon_ : rbtNoAnimationIcon_)->setChecked(true);
    chkRememberFingerprints_->setChecked(ReadOptionOn(kRememberFingerprints));

    // Connected only after the combo box is filled and its selection set, so filling it neither
    // stores a language nor emits languageChanged.
    connect(cmbLanguage_, &QComboBox::currentIndexChanged, this, &TfrmOptions::cmbLanguageChange);
    connect(btnClearFingerprints_, &QPushButton::clicked, this, &TfrmOptions::btnClearFingerprintsClick);
    connect(btnOk_, &QPushButton::clicked, this, &TfrmOptions::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    const auto help = [this] { ShowHelp(this, kHelpTopic); };
    connect(btnHelp_, &QPushButton::clicked, this, help);
    // The standard help key opens the same help topic as the Help button.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, help);
}

void TfrmOptions::ApplyLanguage()
{
    const auto text = [this](const char* id) { return langList_.GetText(QLatin1String(id)); };
    setWindowTitle(text("2011"));
    boxLanguage_->setTitle(text("2012"));
    lblTranslator_->setText(langList_.TranslatorLine());
    boxTray_->setTitle(text("2013"));
    rbtMinimizeToTrayOfFind_->setText(text("2014"));
    rbtNoMinimizeToTrayOfFind_->setText(text("2015"));
    boxAnimationIcon_->setTitle(text("2016"));
    rbtAnimationIcon_->setText(text("2017"));
    rbtNoAnimationIcon_->setText(text("2018"));
    boxFingerprints_->setTitle(text("20600"));
    chkRememberFingerprints_->setText(text("20601"));
    btnClearFingerprints_->setText(text("20603"));
    // The size line is built from a translated template, so it is rebuilt here with the other
    // texts.
    ShowFingerprintSize();
    btnOk_->setText(text("209"));
    btnCancel_->setText(text("2010"));
    btnHelp_->setText(text("361"));
}

void TfrmOptions::ShowFingerprintSize()
{
    std::int64_t bytes = 0;
    try {
        // When locating the store fails with EFingerprintStoreError, bytes stays 0 and the label
        // shows an empty store.
        bytes = FingerprintFileBytes(FingerprintFileOf(FingerprintSettings()));
    } catch (const EFingerprintStoreError&) {
        // No folder for it: nothing kept.
    }
    // FormatText puts the formatted size into the template text.
    lblFingerprintSize_->setText(
        FormatText(langList_.GetText(QStringLiteral("20602")), {SizeText(langList_, bytes)}));
}

void TfrmOptions::btnClearFingerprintsClick()
{
    try {
        const std::string path = FingerprintFileOf(FingerprintSettings());
        // An absent store stays absent.
        if (FingerprintFileBytes(path) > 0)
            TFingerprintStore(path, {}).Clear();
    } catch (const EFingerprintStoreError&) {
        // Nothing that could be cleared.
    }
    // The label is refreshed whether or not anything was cleared.
    ShowFingerprintSize();
}

void TfrmOptions::cmbLanguageChange(int index)
{
    // QComboBox reports -1 when it has no current item; there is no language to switch to then.
    if (index < 0)
        return;
    const QString language = cmbLanguage_->itemText(index);
    // Set before ApplyLanguage so the texts come from the new language; it is stored at once, and
    // Cancel does not undo it.
    langList_.CurrentLanguage = language;
    ApplyLanguage();
    WriteStringValue(QStringLiteral("Language"), language);
    Q_EMIT languageChanged();
}

void TfrmOptions::btnOkClick()
{
    // Only OK writes these three choices.
    WriteOptionOn(kAnimationIcon, rbtAnimationIcon_->isChecked());
    WriteOptionOn(kMinimizeToTray, rbtMinimizeToTrayOfFind_->isChecked());
    WriteOptionOn(kRememberFingerprints, chkRememberFingerprints_->isChecked());
    accept();
}

} // namespace ts::gui
