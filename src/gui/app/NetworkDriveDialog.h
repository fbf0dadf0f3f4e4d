#pragma once
// Mounting and unmounting a network location with "gio mount".

#include <QDialog>

class QLabel;
class QLineEdit;
class QProcess;
class QPushButton;

namespace ts { class TLangList; }

namespace ts::gui {

// Whether the text may be handed to gio: a URL with a scheme ("smb://server/share")
// that cannot be taken for an option.
bool IsMountableUri(const QString& text);

class TfrmNetworkDrive : public QDialog {
    Q_OBJECT
public:
    enum class TMode { Mount, Unmount };
    TfrmNetworkDrive(const TLangList& texts, TMode mode, QWidget* parent = nullptr);
    // Also ends a gio that is still running.
    void reject() override;

private:
    void ApplyLanguage();
    void edtUriChange();
    void btnOkClick();
    void ProcessFinished(int exitCode, int exitStatus);

    const TLangList& texts_;
    TMode mode_;
    QProcess* gio_ = nullptr;
    QLabel* lblUri_ = nullptr;
    QLineEdit* edtUri_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace ts::gui
