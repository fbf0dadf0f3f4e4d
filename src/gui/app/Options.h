#pragma once
// The Options dialog: language, tray icon and icon animation during a search.

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ts {
class TLangList;
}

namespace ts::gui {

// The on/off options are the strings "1" and "2" (default "1"); anything but "1" is off.
bool ReadOptionOn(const QString& name);
void WriteOptionOn(const QString& name, bool on);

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
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
};

} // namespace ts::gui
