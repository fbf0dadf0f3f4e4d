#include "app/Options.h"

#include "app/DialogButtons.h"
#include "app/HelpForm.h"
#include "app/NamedWidget.h"
#include "shell/Language.h"
#include "shell/Settings.h"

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
constexpr int kHelpTopic = 21;

} // namespace

bool ReadOptionOn(const QString& name)
{
    return ReadStringValue(name, QStringLiteral("1")) == QLatin1String("1");
}

void WriteOptionOn(const QString& name, bool on)
{
    WriteStringValue(name, on ? QStringLiteral("1") : QStringLiteral("2"));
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
    QHBoxLayout* buttons =
        DialogButtonRow(this, {{&btnOk_, "btnOk"}, {&btnCancel_, "btnCancel"}, {&btnHelp_, "btnHelp"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boxLanguage_);
    layout->addWidget(boxTray_);
    layout->addWidget(boxAnimationIcon_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ApplyLanguage();
    const TLanguageNames names = langList_.LanguageNames();
    cmbLanguage_->addItems(names.Names);
    cmbLanguage_->setCurrentIndex(names.Selected);
    (ReadOptionOn(kMinimizeToTray) ? rbtMinimizeToTrayOfFind_ : rbtNoMinimizeToTrayOfFind_)->setChecked(true);
    (ReadOptionOn(kAnimationIcon) ? rbtAnimationIcon_ : rbtNoAnimationIcon_)->setChecked(true);

    connect(cmbLanguage_, &QComboBox::currentIndexChanged, this, &TfrmOptions::cmbLanguageChange);
    connect(btnOk_, &QPushButton::clicked, this, &TfrmOptions::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    const auto help = [this] { ShowHelp(this, kHelpTopic); };
    connect(btnHelp_, &QPushButton::clicked, this, help);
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
    btnOk_->setText(text("209"));
    btnCancel_->setText(text("2010"));
    btnHelp_->setText(text("361"));
}

void TfrmOptions::cmbLanguageChange(int index)
{
    if (index < 0)
        return;
    const QString language = cmbLanguage_->itemText(index);
    langList_.CurrentLanguage = language;
    ApplyLanguage();
    WriteStringValue(QStringLiteral("Language"), language);
    Q_EMIT languageChanged();
}

void TfrmOptions::btnOkClick()
{
    WriteOptionOn(kAnimationIcon, rbtAnimationIcon_->isChecked());
    WriteOptionOn(kMinimizeToTray, rbtMinimizeToTrayOfFind_->isChecked());
    accept();
}

} // namespace ts::gui
