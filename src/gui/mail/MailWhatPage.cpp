/*
 * Builds the page where the user picks where mails come from: a found local folder from a combo
 * box, a typed or browsed folder or file, or an IMAP account, with the folder tree and the two
 * comparison criteria below. The constructor restores the last source from the settings,
 * RememberSource writes it back, and Source reads the widgets into a TMailSource. Every way of
 * asking for a load (the load button, choosing a found folder, Enter in a field, a browse) emits
 * loadRequested, and SetLoading locks the source box while a load runs.
 */
#include "mail/MailWhatPage.h"

#include "mail/MailFolderView.h"
#include "mail/MailSourceFinder.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// The usual IMAP ports: 993 for TLS, 143 for StartTLS and plain connections, as
// cmbMailImapSecurityChange uses them.
constexpr int kTlsPort = 993;
constexpr int kPlainPort = 143;

QLabel* Caption(const char* name, QWidget* buddy)
{
    // The buddy lets the label's shortcut focus its field; ApplyLanguage finds the label again by
    // this object name.
    QLabel* label = Named<QLabel>(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// lastBrowsedFolder is kept by reference and shared with the owner, so the owner's string must
// outlive the page and sees each browse.
TMailWhatPage::TMailWhatPage(const TLangList& texts, QString& lastBrowsedFolder, const QString& home, QWidget* parent)
    : QGroupBox(parent), texts_(texts), lastBrowsedFolder_(lastBrowsedFolder), home_(home)
{
    setObjectName(QStringLiteral("gbxMailWhatClient"));
    gbxMailSource_ = Named<QGroupBox>("gbxMailSource");
    rbtMailSourceFound_ = Named<QRadioButton>("rbtMailSourceFound");
    cmbMailSourceFound_ = Named<QComboBox>("cmbMailSourceFound");
    // Long paths must not widen the window.
    cmbMailSourceFound_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbMailSourceFound_->setMinimumContentsLength(20);
    rbtMailSourceFolder_ = Named<QRadioButton>("rbtMailSourceFolder");
    edtMailSourceFolder_ = Named<QLineEdit>("edtMailSourceFolder");
    btnMailSourceFolder_ = Named<QPushButton>("btnMailSourceFolder");
    btnMailSourceFile_ = Named<QPushButton>("btnMailSourceFile");
    rbtMailSourceImap_ = Named<QRadioButton>("rbtMailSourceImap");
    pnlMailImap_ = Named<QWidget>("pnlMailImap");
    edtMailImapServer_ = Named<QLineEdit>("edtMailImapServer");
    spnMailImapPort_ = Named<QSpinBox>("spnMailImapPort");
    spnMailImapPort_->setRange(1, 65535);
    cmbMailImapSecurity_ = Named<QComboBox>("cmbMailImapSecurity");
    // Three empty items whose texts ApplyLanguage sets; their order must match TImapSecurity (Tls,
    // StartTls, Plain), since Source casts the index to it.
    cmbMailImapSecurity_->addItems({QString(), QString(), QString()});
    edtMailImapUser_ = Named<QLineEdit>("edtMailImapUser");
    edtMailImapCertificate_ = Named<QLineEdit>("edtMailImapCertificate");
    btnMailImapCertificate_ = Named<QPushButton>("btnMailImapCertificate");
    cbxMailImapRemember_ = Named<QCheckBox>("cbxMailImapRemember");
    btnMailSourceLoad_ = Named<QPushButton>("btnMailSourceLoad");
    trvMailFolders_ = new TMailFolderView;
    gbxMailWhatCriterion_ = Named<QGroupBox>("gbxMailWhatCriterion");
    cbxMailCriterionSubject_ = Named<QCheckBox>("cbxMailCriterionSubject");
    cbxMailCriterionBody_ = Named<QCheckBox>("cbxMailCriterionBody");

    auto* source = new QGridLayout(gbxMailSource_);
    // Column 1 takes the spare width; the found combo spans columns 1 to 3 so it lines up with the
    // folder field and its two buttons.
    source->setColumnStretch(1, 1);
    source->addWidget(rbtMailSourceFound_, 0, 0);
    source->addWidget(cmbMailSourceFound_, 0, 1, 1, 3);
    source->addWidget(rbtMailSourceFolder_, 1, 0);
    source->addWidget(edtMailSourceFolder_, 1, 1);
    source->addWidget(btnMailSourceFolder_, 1, 2);
    source->addWidget(btnMailSourceFile_, 1, 3);
    source->addWidget(rbtMailSourceImap_, 2, 0, 1, 4);
    auto* imap = new QGridLayout(pnlMailImap_);
    // Indented below its radio button.
    imap->setContentsMargins(rbtMailSourceImap_->sizeHint().height(), 0, 0, 0);
    imap->setColumnStretch(1, 1);
    spnMailImapPort_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmbMailImapSecurity_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    imap->addWidget(Caption("lblMailImapServer", edtMailImapServer_), 0, 0);
    imap->addWidget(edtMailImapServer_, 0, 1);
    imap->addWidget(Caption("lblMailImapPort", spnMailImapPort_), 0, 2);
    imap->addWidget(spnMailImapPort_, 0, 3);
    imap->addWidget(Caption("lblMailImapUser", edtMailImapUser_), 1, 0);
    imap->addWidget(edtMailImapUser_, 1, 1);
    imap->addWidget(Caption("lblMailImapSecurity", cmbMailImapSecurity_), 1, 2);
    imap->addWidget(cmbMailImapSecurity_, 1, 3);
    auto* certificate = new QHBoxLayout;
    certificate->addWidget(edtMailImapCertificate_, 1);
    certificate->addWidget(btnMailImapCertificate_);
    imap->addWidget(Caption("lblMailImapCertificate", edtMailImapCertificate_), 2, 0);
    // The certificate field and its button span the same three columns as the server row's field,
    // port caption and port.
    imap->addLayout(certificate, 2, 1, 1, 3);
    source->addWidget(pnlMailImap_, 3, 0, 1, 4);
    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(cbxMailImapRemember_);
    loadRow->addStretch(1);
    loadRow->addWidget(btnMailSourceLoad_);
    source->addLayout(loadRow, 4, 0, 1, 4);

    auto* criterion = new QHBoxLayout(gbxMailWhatCriterion_);
    for (QCheckBox* box : {cbxMailCriterionSubject_, cbxMailCriterionBody_}) {
        // Both criteria start ticked; clicked fires only on user clicks, so the setChecked in
        // cbxMailCriterionClick does not call the handler again.
        box->setChecked(true);
        criterion->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box] { cbxMailCriterionClick(box); });
    }
    criterion->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbxMailSource_);
    layout->addWidget(trvMailFolders_, 1);
    layout->addWidget(gbxMailWhatCriterion_);

    // The last source loaded; the local folders by default.
    const int kind = ReadIntegerValue(QStringLiteral("MailSourceKind"), 0);
    (kind == 1 ? rbtMailSourceFolder_ : kind == 2 ? rbtMailSourceImap_ : rbtMailSourceFound_)->setChecked(true);
    edtMailSourceFolder_->setText(ReadStringValue(QStringLiteral("MailSourceFolder"), QString()));
    edtMailImapServer_->setText(ReadStringValue(QStringLiteral("MailImapServer"), QString()));
    cmbMailImapSecurity_->setCurrentIndex(ReadIntegerValue(QStringLiteral("MailImapSecurity"), 0));
    // The default port 993 fits the default security index 0, Tls.
    spnMailImapPort_->setValue(ReadIntegerValue(QStringLiteral("MailImapPort"), kTlsPort));
    edtMailImapUser_->setText(ReadStringValue(QStringLiteral("MailImapUser"), QString()));
    edtMailImapCertificate_->setText(ReadStringValue(QStringLiteral("MailImapCertificate"), QString()));
    cbxMailImapRemember_->setChecked(ReadBoolValue(QStringLiteral("MailImapRememberPassword"), true));

    // Connected only after the saved radio button is checked, so restoring it runs no handler;
    // ShowSourceState runs once at the end instead. The kind read above is the int of
    // TMailSourceKind: 0 Found, 1 Folder, 2 Imap, and any other value picks Found.
    for (QRadioButton* button : {rbtMailSourceFound_, rbtMailSourceFolder_, rbtMailSourceImap_})
        connect(button, &QRadioButton::toggled, this, &TMailWhatPage::ShowSourceState);
    connect(cmbMailImapSecurity_, &QComboBox::currentIndexChanged, this, &TMailWhatPage::cmbMailImapSecurityChange);
    connect(btnMailSourceFolder_, &QPushButton::clicked, this, &TMailWhatPage::btnMailSourceFolderClick);
    connect(btnMailSourceFile_, &QPushButton::clicked, this, &TMailWhatPage::btnMailSourceFileClick);
    connect(btnMailImapCertificate_, &QPushButton::clicked, this, &TMailWhatPage::btnMailImapCertificateClick);
    connect(btnMailSourceLoad_, &QPushButton::clicked, this, &TMailWhatPage::loadRequested);
    // activated fires only on a user's choice, so refilling the combo in FindLocalFolders starts
    // no load.
    connect(cmbMailSourceFound_, &QComboBox::activated, this, &TMailWhatPage::loadRequested);
    // Enter in a field of the source loads it, as the button does.
    for (QLineEdit* edit : {edtMailSourceFolder_, edtMailImapServer_, edtMailImapUser_}) {
        connect(edit, &QLineEdit::returnPressed, this, &TMailWhatPage::loadRequested);
        KeepEnter(edit);
    }
    // The combo is still empty here, so the selection comes back from the saved MailSourceFound
    // path.
    FindLocalFolders();
    ShowSourceState();
}

QString TMailWhatPage::Text(const char* id) const { return texts_.GetText(QLatin1String(id)); }

void TMailWhatPage::ApplyLanguage()
{
    // Pairs of widget and text id; both browse-file buttons share one text.
    const std::pair<QWidget*, const char*> captions[] = {
        {gbxMailSource_, "3725"},       {rbtMailSourceFound_, "3726"}, {rbtMailSourceFolder_, "3727"},
        {rbtMailSourceImap_, "3728"},   {btnMailSourceFolder_, "3745"}, {btnMailSourceFile_, "3746"},
        {btnMailImapCertificate_, "3746"},
        {cbxMailImapRemember_, "3736"}, {btnMailSourceLoad_, "3737"},  {gbxMailWhatCriterion_, "374"},
        {cbxMailCriterionSubject_, "375"}, {cbxMailCriterionBody_, "376"}};
    for (const auto& [widget, id] : captions) {
        // Anything here that is not a group box is a radio button, push button or check box, all
        // QAbstractButton, so the static_cast holds.
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            box->setTitle(Text(id));
        else
            static_cast<QAbstractButton*>(widget)->setText(Text(id));
    }
    setTitle(Text("373"));
    const std::pair<const char*, const char*> labels[] = {{"lblMailImapServer", "3729"},
                                                          {"lblMailImapPort", "3730"},
                                                          {"lblMailImapSecurity", "3731"},
                                                          {"lblMailImapUser", "3732"},
                                                          {"lblMailImapCertificate", "3747"}};
    // The labels made by Caption carry these object names.
    for (const auto& [name, id] : labels)
        findChild<QLabel*>(QLatin1String(name))->setText(Text(id));
    // Item i gets its text in TImapSecurity order.
    for (int i = 0; i < 3; ++i)
        cmbMailImapSecurity_->setItemText(i, Text(i == 0 ? "3733" : i == 1 ? "3734" : "3735"));
    edtMailImapCertificate_->setPlaceholderText(Text("3748"));
    // When no folder was found, item 0 is the placeholder without data, whose text follows the
    // language; found items keep their path text.
    if (!cmbMailSourceFound_->itemData(0).isValid())
        cmbMailSourceFound_->setItemText(0, Text("3738"));
}

void TMailWhatPage::FindLocalFolders()
{
    // Keeps the choice across refills: the current item's path, or the saved one when the combo
    // has none.
    const QString chosen = cmbMailSourceFound_->currentData().toString();
    cmbMailSourceFound_->clear();
    for (const TFoundMailFolder& folder : FindMailFolders(home_))
        cmbMailSourceFound_->addItem(folder.Program + QStringLiteral(": ") + folder.Path, folder.Path);
    if (cmbMailSourceFound_->count() == 0)
        cmbMailSourceFound_->addItem(Text("3738"));
    const int again = cmbMailSourceFound_->findData(
        chosen.isEmpty() ? ReadStringValue(QStringLiteral("MailSourceFound"), QString()) : chosen);
    // A path no longer found gives -1 and leaves the first item, which addItem made current,
    // chosen.
    if (again >= 0)
        cmbMailSourceFound_->setCurrentIndex(again);
}

void TMailWhatPage::ChooseFolder(const QString& path)
{
    edtMailSourceFolder_->setText(path);
    // Checking the radio button also runs ShowSourceState through toggled when it was not checked
    // yet.
    rbtMailSourceFolder_->setChecked(true);
}

TMailSource TMailWhatPage::Source() const
{
    TMailSource source;
    if (rbtMailSourceFound_->isChecked()) {
        source.Kind = TMailSourceKind::Found;
        // The item's data, not its text, so the program label is left out; empty for the
        // placeholder.
        source.Path = cmbMailSourceFound_->currentData().toString();
    } else if (rbtMailSourceFolder_->isChecked()) {
        source.Kind = TMailSourceKind::Folder;
        source.Path = edtMailSourceFolder_->text().trimmed();
    } else {
        source.Kind = TMailSourceKind::Imap;
    }
    // The account fields are filled whatever the kind, so RememberSource keeps them even when
    // another source is used.
    source.Server = edtMailImapServer_->text().trimmed();
    source.Port = spnMailImapPort_->value();
    source.Security = static_cast<TImapSecurity>(cmbMailImapSecurity_->currentIndex());
    source.User = edtMailImapUser_->text().trimmed();
    source.Certificate = edtMailImapCertificate_->text().trimmed();
    source.RememberPassword = cbxMailImapRemember_->isChecked();
    return source;
}

void TMailWhatPage::RememberSource() const
{
    const TMailSource source = Source();
    WriteIntegerValue(QStringLiteral("MailSourceKind"), static_cast<int>(source.Kind));
    // The found path is saved only for that kind, so another kind does not wipe the saved choice;
    // the folder field is saved from the widget because Source leaves Path empty or found for
    // other kinds.
    if (source.Kind == TMailSourceKind::Found)
        WriteStringValue(QStringLiteral("MailSourceFound"), source.Path);
    WriteStringValue(QStringLiteral("MailSourceFolder"), edtMailSourceFolder_->text().trimmed());
    WriteStringValue(QStringLiteral("MailImapServer"), source.Server);
    WriteIntegerValue(QStringLiteral("MailImapPort"), source.Port);
    WriteIntegerValue(QStringLiteral("MailImapSecurity"), static_cast<int>(source.Security));
    WriteStringValue(QStringLiteral("MailImapUser"), source.User);
    WriteStringValue(QStringLiteral("MailImapCertificate"), source.Certificate);
    WriteBoolValue(QStringLiteral("MailImapRememberPassword"), source.RememberPassword);
}

bool TMailWhatPage::CompareSubject() const { return cbxMailCriterionSubject_->isChecked(); }
bool TMailWhatPage::CompareBody() const { return cbxMailCriterionBody_->isChecked(); }

void TMailWhatPage::SetLoading(bool loading)
{
    // The whole source box is off while a load runs; afterwards ShowSourceState reapplies which
    // fields belong to the checked source.
    gbxMailSource_->setEnabled(!loading);
    if (!loading)
        ShowSourceState();
}

void TMailWhatPage::ShowSourceState()
{
    cmbMailSourceFound_->setEnabled(rbtMailSourceFound_->isChecked());
    for (QWidget* widget : {static_cast<QWidget*>(edtMailSourceFolder_), static_cast<QWidget*>(btnMailSourceFolder_),
                            static_cast<QWidget*>(btnMailSourceFile_)})
        widget->setEnabled(rbtMailSourceFolder_->isChecked());
    // The account's fields take room only when they are wanted.
    pnlMailImap_->setVisible(rbtMailSourceImap_->isChecked());
    cbxMailImapRemember_->setVisible(rbtMailSourceImap_->isChecked());
}

// The port follows the security while it is the other one's usual port.
void TMailWhatPage::cmbMailImapSecurityChange(int index)
{
    // Only index 0 is TLS; StartTLS and plain share 143. E.g. Tls to StartTls with port 993 gives
    // 143, a custom 1993 stays, and StartTls to Plain keeps 143.
    const bool tls = index == static_cast<int>(TImapSecurity::Tls);
    if (spnMailImapPort_->value() == (tls ? kPlainPort : kTlsPort))
        spnMailImapPort_->setValue(tls ? kTlsPort : kPlainPort);
}

void TMailWhatPage::btnMailSourceFolderClick()
{
    // Starts in the typed folder, or in the last browsed one when the field is empty.
    const QString start = edtMailSourceFolder_->text().trimmed().isEmpty() ? lastBrowsedFolder_
                                                                            : edtMailSourceFolder_->text().trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), start);
    // Empty means the dialog was cancelled: nothing changes and no load starts.
    if (folder.isEmpty())
        return;
    // The chosen folder becomes the next start, picks the folder source and asks for a load at
    // once.
    lastBrowsedFolder_ = folder;
    ChooseFolder(folder);
    Q_EMIT loadRequested();
}

void TMailWhatPage::btnMailSourceFileClick()
{
    // A mailbox file goes into the same folder field; the next browse starts in the file's folder.
    const QString file = QFileDialog::getOpenFileName(this, QString(), lastBrowsedFolder_);
    if (file.isEmpty())
        return;
    lastBrowsedFolder_ = QFileInfo(file).absolutePath();
    ChooseFolder(file);
    Q_EMIT loadRequested();
}

void TMailWhatPage::btnMailImapCertificateClick()
{
    // Unlike the source browses, this leaves lastBrowsedFolder as it is and starts no load.
    const QString file = QFileDialog::getOpenFileName(this, QString(), lastBrowsedFolder_,
                                                      QStringLiteral("PEM (*.pem *.crt);;* (*)"));
    if (!file.isEmpty())
        edtMailImapCertificate_->setText(file);
}

// At least one criterion stays on: unticking the last one ticks the other.
void TMailWhatPage::cbxMailCriterionClick(QCheckBox* clicked)
{
    // clicked comes after the box changed, so isChecked is the new state: unticking Subject while
    // Body is off ticks Body.
    QCheckBox* other = clicked == cbxMailCriterionSubject_ ? cbxMailCriterionBody_ : cbxMailCriterionSubject_;
    if (!clicked->isChecked() && !other->isChecked())
        other->setChecked(true);
}

} // namespace ts::gui
