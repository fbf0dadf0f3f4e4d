#pragma once
// The mail task's first page below its top panel (gbxMailWhatClient): where the
// mails are (gbxMailSource), the folder tree trvMailFolders and the duplicate
// criteria (gbxMailWhatCriterion).

#include "mail/MailSourceChoice.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ts { class TLangList; }

namespace ts::gui {

class TMailFolderView;

class TMailWhatPage : public QGroupBox {
    Q_OBJECT
public:
    // home: where the usual mail folders are looked for.
    TMailWhatPage(const TLangList& texts, QString& lastBrowsedFolder, const QString& home, QWidget* parent = nullptr);
    void ApplyLanguage();

    // The source the controls describe (without the password).
    TMailSource Source() const;
    // Kept in the settings when a folder list is loaded from it.
    void RememberSource() const;
    // Looks for the local mail folders again and fills cmbMailSourceFound.
    void FindLocalFolders();
    // For tests and the command line: a folder or mailbox file chosen by hand.
    void ChooseFolder(const QString& path);

    TMailFolderView* Tree() const { return trvMailFolders_; }
    bool CompareSubject() const;
    bool CompareBody() const;
    // While the loader runs: the source cannot change.
    void SetLoading(bool loading);

Q_SIGNALS:
    // btnMailSourceLoad: load the folders of the source now chosen.
    void loadRequested();

private:
    void ShowSourceState();
    void cmbMailImapSecurityChange(int index);
    void btnMailSourceFolderClick();
    void btnMailSourceFileClick();
    void btnMailImapCertificateClick();
    void cbxMailCriterionClick(QCheckBox* clicked);
    QString Text(const char* id) const;

    const TLangList& texts_;
    QString& lastBrowsedFolder_;
    QString home_;
    QGroupBox* gbxMailSource_ = nullptr;
    QRadioButton* rbtMailSourceFound_ = nullptr;
    QComboBox* cmbMailSourceFound_ = nullptr;
    QRadioButton* rbtMailSourceFolder_ = nullptr;
    QLineEdit* edtMailSourceFolder_ = nullptr;
    QPushButton* btnMailSourceFolder_ = nullptr;
    QPushButton* btnMailSourceFile_ = nullptr;
    QRadioButton* rbtMailSourceImap_ = nullptr;
    QWidget* pnlMailImap_ = nullptr;
    QLineEdit* edtMailImapServer_ = nullptr;
    QSpinBox* spnMailImapPort_ = nullptr;
    QComboBox* cmbMailImapSecurity_ = nullptr;
    QLineEdit* edtMailImapUser_ = nullptr;
    QLineEdit* edtMailImapCertificate_ = nullptr;
    QPushButton* btnMailImapCertificate_ = nullptr;
    QCheckBox* cbxMailImapRemember_ = nullptr;
    QPushButton* btnMailSourceLoad_ = nullptr;
    TMailFolderView* trvMailFolders_ = nullptr;
    QGroupBox* gbxMailWhatCriterion_ = nullptr;
    QCheckBox* cbxMailCriterionSubject_ = nullptr;
    QCheckBox* cbxMailCriterionBody_ = nullptr;
};

} // namespace ts::gui
