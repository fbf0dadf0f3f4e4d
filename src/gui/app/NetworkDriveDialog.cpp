/*
 * Asks for a network share URI and mounts it, or unmounts it, by running gio mount (with -u to
 * unmount) as a background process. The OK button is enabled only while the text passes
 * IsMountableUri and no gio process runs. btnOkClick starts the process and ProcessFinished ends
 * the run: on exit code 0 it accepts the dialog, otherwise it shows gio's error text and the
 * dialog stays open. Cancel while gio runs kills it and waits before closing.
 */
#include "app/NetworkDriveDialog.h"

#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ts::gui {

bool IsMountableUri(const QString& text)
{
    const QString uri = text.trimmed();
    if (uri.isEmpty() || uri.startsWith(u'-'))
        return false;
    const QUrl url(uri, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && uri.contains(QStringLiteral("://"));
}

TfrmNetworkDrive::TfrmNetworkDrive(const TLangList& texts, TMode mode, QWidget* parent)
    : QDialog(parent), texts_(texts), mode_(mode)
{
    setObjectName(QStringLiteral("frmNetworkDrive"));
    lblUri_ = Named<QLabel>("lblUri", this);
    edtUri_ = Named<QLineEdit>("edtUri", this);
    edtUri_->setMinimumWidth(320);
    edtUri_->setPlaceholderText(QStringLiteral("smb://server/share"));
    lblUri_->setBuddy(edtUri_);
    QHBoxLayout* buttons = DialogButtonRow(this, {{&btnOk_, "btnOk"}, {&btnCancel_, "btnCancel"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUri_);
    layout->addWidget(edtUri_);
    layout->addLayout(buttons);

    connect(edtUri_, &QLineEdit::textChanged, this, &TfrmNetworkDrive::edtUriChange);
    connect(btnOk_, &QPushButton::clicked, this, &TfrmNetworkDrive::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    ApplyLanguage();
    // Run once so OK starts disabled for the empty field.
    edtUriChange();
}

void TfrmNetworkDrive::ApplyLanguage()
{
    setWindowTitle(texts_.GetText(mode_ == TMode::Mount ? QStringLiteral("221") : QStringLiteral("222")));
    lblUri_->setText(texts_.GetText(QStringLiteral("223")));
    btnOk_->setText(texts_.GetText(QStringLiteral("209")));
    btnCancel_->setText(texts_.GetText(QStringLiteral("2010")));
}

void TfrmNetworkDrive::edtUriChange() { btnOk_->setEnabled(gio_ == nullptr && IsMountableUri(edtUri_->text())); }

void TfrmNetworkDrive::btnOkClick()
{
    const QString uri = edtUri_->text().trimmed();
    // While a process runs, or when the text is not a mountable URI, OK does nothing.
    if (gio_ != nullptr || !IsMountableUri(uri))
        return;
    QStringList arguments{QStringLiteral("mount")};
    if (mode_ == TMode::Unmount)
        arguments << QStringLiteral("-u");
    arguments << uri;

    // Mounting may take as long as the network needs: the dialog stays responsive.
    gio_ = new QProcess(this);
    connect(gio_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { ProcessFinished(exitCode, status); });
    // When gio cannot start, QProcess emits no finished signal, so this path ends the run as a
    // failure with code -1.
    connect(gio_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ProcessFinished(-1, QProcess::CrashExit);
    });
    edtUri_->setEnabled(false);
    edtUriChange();
    gio_->start(QStringLiteral("gio"), arguments);
    // gio asks for a user name or password on its input; with none it fails and says so.
    gio_->closeWriteChannel();
}

void TfrmNetworkDrive::reject()
{
    if (gio_ != nullptr) {
        // The process is disconnected first, so the kill does not run ProcessFinished on a closing
        // dialog. waitForFinished then blocks until gio has ended.
        gio_->disconnect(this);
        gio_->kill();
        gio_->waitForFinished();
    }
    QDialog::reject();
}

void TfrmNetworkDrive::ProcessFinished(int exitCode, int exitStatus)
{
    // gio_ is cleared before edtUriChange so OK can be enabled again. deleteLater keeps the
    // process alive until the next event loop pass, so its error output can still be read below.
    QProcess* gio = gio_;
    gio_ = nullptr;
    gio->deleteLater();
    edtUri_->setEnabled(true);
    edtUriChange();
    if (exitStatus == QProcess::NormalExit && exitCode == 0) {
        accept();
        return;
    }
    QString message = QString::fromLocal8Bit(gio->readAllStandardError()).trimmed();
    if (message.isEmpty())
        message = gio->errorString();
    ShowError(message);
}

} // namespace ts::gui
