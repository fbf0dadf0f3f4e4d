/*
 * Lets the user pick a saved result file on one wizard page and loads it. The browse button only
 * fills the line edit. Next on the page and Open both end in Load, which checks the path and then
 * hands the reading to the window's FindGroups. There the file list is filled from the file and
 * the step storage is set up from its request.
 */
#include "app/OpenResultTask.h"

#include "app/Main.h"
#include "app/StepStorage.h"
#include "app/WizardPages.h"
#include "engine/SearchSequence.h"
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ts::gui {

TOpenResultTask::TOpenResultTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList)
    : window_(window), langList_(langList)
{
    TWizardPage page = AddWizardPage(stack, "tbsOpenResult", "lblOpenResultTop", "boxOpenResultClient", 2);
    page_ = page.Page;
    auto* layout = new QVBoxLayout(page.Client);
    fileEdit_ = EditRow(layout, "lblOpenResultFileChoose", "edtResultOpen", "btnResultOpen");
    layout->addStretch(1);
    QObject::connect(page_->findChild<QPushButton*>(QStringLiteral("btnResultOpen")), &QPushButton::clicked, &window_,
                     [this] { btnResultOpenClick(); });
}

void TOpenResultTask::ApplyLanguage()
{
    ApplyControlTexts(*page_,
                      {{"lblOpenResultTop", "20109"}, {"boxOpenResultClient", "20110"},
                       {"lblOpenResultFileChoose", "20111"}, {"btnResultOpen", "20112"}},
                      langList_);
}

void TOpenResultTask::Start() { window_.ShowPage(page_); }

void TOpenResultTask::Next(QWidget* /*page*/) { Load(); }

void TOpenResultTask::Open(const QString& path)
{
    fileEdit_->setText(path);
    Load();
}

void TOpenResultTask::Load()
{
    const QString path = fileEdit_->text().trimmed();
    // QFileInfo::isFile is false for an empty path, a folder or a path that does not exist, so
    // each of these gets the message instead of a load.
    if (!QFileInfo(path).isFile()) {
        ShowInfo(window_.Text("2074"));
        return;
    }
    window_.FindGroups(page_, false, [&](TProgress& progress) {
        TUseFileList& files = window_.FileList();
        OpenResultFile(files, path.toStdString(), window_.GroupRows(), progress);
        // Runs after OpenResultFile, so WhatFind is read from the request the file has just been
        // loaded into.
        window_.StepStorage().Init(files.Request.WhatFind);
    });
}

void TOpenResultTask::btnResultOpenClick()
{
    // Starts in the current entry and offers .qbr files first, then all files; Qt separates the
    // two filters with ";;".
    const QString file = QFileDialog::getOpenFileName(&window_, QString(), fileEdit_->text().trimmed(),
                                                      FileFilter(langList_, "20751", "*.qbr") + QStringLiteral(";;")
                                                          + FileFilter(langList_, "20756", "*"));
    // A cancelled dialog returns an empty string, which leaves the entry as it was.
    if (!file.isEmpty())
        fileEdit_->setText(file);
}

} // namespace ts::gui
