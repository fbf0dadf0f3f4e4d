#pragma once
// The Options dialog: language, tray icon, icon animation during a search and the
// fingerprint store kept between searches.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ts {
class TLangList;
struct TFingerprintOptions;
}

namespace ts::gui {

// The on/off options are the strings "1" and "2" (default "1"); anything but "1" is off.
bool ReadOptionOn(const QString& name);
void WriteOptionOn(const QString& name, bool on);
// The fingerprint store as the settings have it: on unless switched off; the age and
// size limits from "FingerprintDays" and "FingerprintMegabytes" where those are stored.
TFingerprintOptions FingerprintSettings();

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    TfrmOptions(TLangList& langList, QWidget* parent);
    void ApplyLanguage();

Q_SIGNALS:
    // The language was switched (and stored); the main window re-applies its texts.
    void languageChanged();

private:
    void cmbLanguageChange(int index);
    void btnOkClick();
    void btnClearFingerprintsClick();
    void ShowFingerprintSize();

    TLangList& langList_;
    QGroupBox* boxLanguage_;
    QComboBox* cmbLanguage_;
    QLabel* lblTranslator_;
    QGroupBox* boxTray_;
    QRadioButton* rbtMinimizeToTrayOfFind_;
    QRadioButton* rbtNoMinimizeToTrayOfFind_;
    QGroupBox* boxAnimationIcon_;
    QRadioButton* rbtAnimationIcon_;
    QRadioButton* rbtNoAnimationIcon_;
    QGroupBox* boxFingerprints_;
    QCheckBox* chkRememberFingerprints_;
    QLabel* lblFingerprintSize_;
    QPushButton* btnClearFingerprints_;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
};

} // namespace ts::gui
