/*
 * Runs the mail wizard: CreatePages builds six pages on the stack, and TMailTask moves between
 * them on Next and Back. Each phase runs on a worker (loader, searcher, deleter) held by a
 * QPointer. A worker's reported signal lands in WorkerMessage, which picks the next page, while
 * its failed signal stores a text in failure_ that the following report shows. The loader fills
 * store_, which both the search and the action need, so NextOnWhat refuses to go on without it.
 */
#include "app/MailTask.h"

#include "app/Main.h"
#include "app/ThreadProgressing.h"
#include "app/WizardPages.h"
#include "mail/MailActionPage.h"
#include "mail/MailDeleter.h"
#include "mail/MailFolderView.h"
#include "mail/MailPassword.h"
#include "mail/MailReport.h"
#include "mail/MailResultModel.h"
#include "mail/MailResultPage.h"
#include "mail/MailSearcher.h"
#include "mail/MailWhatLoader.h"
#include "mail/MailWhatPage.h"
#include "results/ReportLog.h"
#include "widgets/NamedWidget.h"
#include "shell/Language.h"
#include "widgets/ErrorTexts.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace ts::gui {

namespace {

// Builds the pages in wizard order: What, Finding, Result, Action, Deleting, Log. The Finding and
// Deleting pages hold only an animated bar. The constructor later finds the log's save button by
// the name passed to ReportLayout here.
TMailPages CreatePages(QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder)
{
    TMailPages pages;
    TWizardPage what = AddWizardPage(stack, "tbsMailWhat", "lblMailWhatTop", nullptr, 5);
    pages.What = what.Page;
    pages.WhatPage = new TMailWhatPage(langList, lastBrowsedFolder, QDir::homePath());
    PlaceClient(what, pages.WhatPage);

    TWizardPage finding = AddWizardPage(stack, "tbsMailFinding", "lblMailFindingTop", "boxMailFindingClient", 5);
    pages.Finding = finding.Page;
    pages.FindingBar = AnimatedBar("pbrMailFinding");
    ProgressLayout(finding.Client, {pages.FindingBar});

    TWizardPage result = AddWizardPage(stack, "tbsMailResult", "lblMailResultTop", nullptr, 5, true);
    pages.Result = result.Page;
    pages.ResultPage = new TMailResultPage(langList);
    PlaceClient(result, pages.ResultPage);
    LowerTopPanel(result);

    TWizardPage action = AddWizardPage(stack, "tbsMailAction", "lblMailActionTop", nullptr, 5);
    pages.Action = action.Page;
    pages.ActionPage = new TMailActionPage;
    PlaceClient(action, pages.ActionPage);

    TWizardPage deleting = AddWizardPage(stack, "tbsMailDeleting", "lblMailDeletingTop", "gbxMailDeletingClient", 5);
    pages.Deleting = deleting.Page;
    pages.DeletingBar = AnimatedBar("pbrMailDeleting");
    ProgressLayout(deleting.Client, {pages.DeletingBar});

    TWizardPage log = AddWizardPage(stack, "tbsMailLog", "lblMailLogTop", "gbxMailLogClient", 5);
    pages.Log = log.Page;
    pages.Report = ReportLayout(log.Client, langList, "memMailLog", "btnMailLogSave");
    return pages;
}

} // namespace

// report_ writes into pages_.Report, so pages_ must be built first; the member order in the class
// declaration ensures this.
TMailTask::TMailTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder)
    : window_(window), pages_(CreatePages(stack, langList, lastBrowsedFolder)), langList_(langList),
      report_(std::make_unique<TMailReport>(*pages_.Report, langList))
{
    connect(pages_.WhatPage, &TMailWhatPage::loadRequested, this, &TMailTask::StartLoader);
    // lastLogName_ is handed to every save from this button.
    connect(pages_.Log->findChild<QPushButton*>(QStringLiteral("btnMailLogSave")), &QPushButton::clicked, this,
            [this] { window_.SaveReportAs(*pages_.Report, lastLogName_); });
}

// The Log page is the last one, so Next is disabled there.
void TMailTask::Shown(QWidget* page)
{
    if (page == pages_.Log) {
        window_.SetNavigationEnabled(true);
        window_.SetNextEnabled(false);
    } else if (page == pages_.Result) {
        window_.SetNavigationEnabled(true);
    }
}

bool TMailTask::IsWorking(QWidget* page) const { return page == pages_.Finding || page == pages_.Deleting; }

// Topics: 16 for the source page, 17 for the results, and 18 for the action and log pages. The
// working pages get 0.
int TMailTask::HelpTopic(QWidget* page) const
{
    if (page == pages_.What)
        return 16;
    if (page == pages_.Result)
        return 17;
    return page == pages_.Action || page == pages_.Log ? 18 : 0;
}

void TMailTask::ApplyLanguage()
{
    // Each pair is a control's object name and a text id; the log page's caption and box share
    // text 20118.
    ApplyControlTexts({pages_.What, pages_.Finding, pages_.Result, pages_.Action, pages_.Deleting, pages_.Log},
                      {{"lblMailWhatTop", "372"}, {"boxMailFindingClient", "2052"}, {"lblMailFindingTop", "377"},
                       {"lblMailResultTop", "378"}, {"lblMailActionTop", "3717"}, {"gbxMailActionClient", "3718"},
                       {"rbtMailActionDelete", "3719"}, {"rbtMailActionRename", "3720"},
                       {"lblMailDeletingTop", "3721"}, {"gbxMailDeletingClient", "3722"},
                       {"lblMailLogTop", "20118"}, {"gbxMailLogClient", "20118"}, {"btnMailLogSave", "259"}},
                      langList_);
    pages_.WhatPage->ApplyLanguage();
    pages_.ResultPage->ApplyLanguage();
}

// Out of line: the report's type is complete here.
TMailTask::~TMailTask() = default;

bool TMailTask::Owns(QWidget* page) const
{
    return page == pages_.What || page == pages_.Finding || page == pages_.Result || page == pages_.Action
        || page == pages_.Deleting || page == pages_.Log;
}

void TMailTask::Start()
{
    // Source() is read only after FindLocalFolders, so it reflects any local folder that was
    // found.
    window_.ShowPage(pages_.What);
    pages_.WhatPage->FindLocalFolders();
    // A server wants its password: it is asked only when the user goes on with it.
    if (pages_.WhatPage->Source().Kind != TMailSourceKind::Imap)
        StartLoader();
}

// On the working pages, Next acts as pause and resume. On the Log page it does nothing.
void TMailTask::Next(QWidget* page)
{
    if (page == pages_.What)
        NextOnWhat();
    else if (page == pages_.Finding || page == pages_.Deleting)
        TogglePause();
    else if (page == pages_.Result)
        window_.ShowPage(pages_.Action);
    else if (page == pages_.Action)
        NextOnAction();
}

void TMailTask::Back(QWidget* page)
{
    if (page == pages_.Result) {
        // Leaving the results asks first (text 2097), because the found rows are cleared. On the
        // working pages, Back asks to stop instead.
        if (Confirm(window_.Text("2097"))) {
            pages_.ResultPage->Model().Clear();
            window_.ShowPage(pages_.What);
        }
    } else if (page == pages_.Finding || page == pages_.Deleting)
        RequestStop();
    else if (page == pages_.Action || page == pages_.Log)
        window_.ShowPage(pages_.Result);
}

// parameter indexes pages: 1 Result, 2 What, 3 Log, 4 Action; slot 0 is padding. For example, 3
// finishes the report and shows the Log page. failure_ is read and cleared first, so an old reason
// never shows with a later message, even one that is ignored.
void TMailTask::WorkerMessage(int message, int parameter)
{
    // The reason a worker gave, under the text of the message.
    const QString reason = failure_.isEmpty() ? QString() : QStringLiteral("\n\n") + failure_;
    failure_.clear();
    if (message == kMailWorkMessage) {
        QWidget* pages[] = {nullptr, pages_.Result, pages_.What, pages_.Log, pages_.Action};
        if (parameter < 1 || parameter > 4)
            return;
        if (animator_)
            animator_->deleteLater();
        // Parameters 3 and 4 both close the report that NextOnAction opened.
        if (parameter >= 3) // the action's end
            report_->Finish();
        window_.ShowPage(pages[parameter]);
        window_.SetNormalButtons();
        if (!reason.isEmpty())
            ShowError(reason.mid(2));
    } else if (message == kMailFolderMessage && parameter == 1) {
        // The page where another source can be chosen, not the first page.
        window_.ShowPage(pages_.What);
        // A folder message with parameter 1 shows text 3723 followed by the worker's reason, if
        // there is one.
        ShowError(window_.Text("3723") + reason);
    }
}

void TMailTask::StartLoader()
{
    if (loader_)
        return; // the source cannot change while its folders load
    // The tree and the store are cleared before loading, so NextOnWhat cannot search an earlier
    // source while a new one loads or after it fails.
    pages_.WhatPage->Tree()->ClearMailFolders();
    store_.reset();
    failure_.clear();
    const TMailSource source = pages_.WhatPage->Source();
    if (source.Kind == TMailSourceKind::Found && source.Path.isEmpty())
        return; // none found: the page offers the other sources
    // Nothing may start a second load while the keyring or the user is asked.
    window_.SetNavigationEnabled(false);
    pages_.WhatPage->SetLoading(true);
    // MailPassword may ask the user; askPassword_ forces the question even when a password is
    // kept.
    const std::optional<TMailPassword> password = MailPassword(source, askPassword_, langList_, &window_);
    if (!password) { // asked for and refused
        window_.SetNavigationEnabled(true);
        pages_.WhatPage->SetLoading(false);
        return;
    }
    // On success, the callback keeps the store, stops forcing the question, remembers the source
    // and keeps the password. The lambda holds its own copies of the source and password.
    auto* loader = new TMailWhatLoader(source, password->Text, pages_.WhatPage->Tree(), this,
                                       [this, source, password = *password](std::shared_ptr<TMailStore> store) {
                                           store_ = std::move(store);
                                           askPassword_ = false;
                                           pages_.WhatPage->RememberSource();
                                           KeepMailPassword(source, password);
                                       });
    // While this pointer is set, a second StartLoader returns early; it goes null when the loader
    // frees itself.
    loader_ = loader;
    connect(loader, &TMailWorker::reported, this, &TMailTask::WorkerMessage);
    connect(loader, &TMailWorker::failed, this, [this](std::exception_ptr failure) {
        failure_ = ErrorText(window_.LangList(), failure);
        askPassword_ = true; // a kept password may be the reason
    });
    // finished fires after success and after failure alike, so navigation and the loading state
    // are restored here in both cases.
    connect(loader, &QThread::finished, this, [this] {
        window_.SetNavigationEnabled(true);
        pages_.WhatPage->SetLoading(false);
        pages_.WhatPage->Tree()->expandAll();
    });
    loader->Launch();
}

void TMailTask::NextOnWhat()
{
    // An account not opened yet: Next opens it, and its folders are ticked next.
    if (!store_ && pages_.WhatPage->Source().Kind == TMailSourceKind::Imap) {
        StartLoader();
        return;
    }
    // Without a store or a ticked folder, text 2038 is shown and the page stays.
    if (!store_ || pages_.WhatPage->Tree()->CountTickedMailFolders() == 0) {
        ShowInfo(window_.Text("2038"));
        return;
    }
    // The model is cleared and given the store before the searcher writes rows into it.
    pages_.ResultPage->Model().Clear();
    pages_.ResultPage->SetMailStore(store_);
    failure_.clear();
    TMailCriteria criteria;
    criteria.CompareSubject = pages_.WhatPage->CompareSubject();
    criteria.CompareBody = pages_.WhatPage->CompareBody();
    auto* searcher = new TMailSearcher(store_, pages_.WhatPage->Tree()->TickedFolders(), criteria,
                                       pages_.ResultPage->Model(), this);
    searcher_ = searcher;
    connect(searcher, &TMailWorker::reported, this, &TMailTask::WorkerMessage);
    connect(searcher, &TMailWorker::failed, this,
            [this](std::exception_ptr failure) { failure_ = ErrorText(window_.LangList(), failure); });
    // The work buttons and the page come before the animation, and the animation starts before the
    // worker is launched.
    window_.SetWorkButtons();
    window_.ShowPage(pages_.Finding);
    StartAnimation(pages_.FindingBar);
    searcher->Launch();
}

bool TMailTask::ConfirmWholeGroups()
{
    const TMailRows& rows = pages_.ResultPage->Model().Rows();
    const std::vector<std::int32_t> lost = MailGroupsLostWhole(rows);
    if (lost.empty())
        return true;
    // Asks only when MailGroupsLostWhole returns groups. The count goes into text 3739, and for
    // the i-th group the callback lists its marked mails as "folder: subject". The reference
    // captures stay valid because the call returns before this function does.
    return window_.ConfirmLosingGroups(window_.CountedText("3739", lost.size()), lost.size(),
                                       [&](std::size_t i) {
                                           QStringList mails;
                                           for (const TMailRowResult& row : rows)
                                               if (row.Group == lost[i] && row.Marked)
                                                   mails << QString::fromUtf8(row.FolderPath) + QStringLiteral(": ")
                                                                + QString::fromUtf8(row.Subject);
                                           return TfrmMain::NamedMembers(mails);
                                       });
}

void TMailTask::NextOnAction()
{
    // Mode 0 deletes and any other value prefixes; only deleting asks about whole groups.
    const TMailMode mode = pages_.ActionPage->MailMode() == 0 ? TMailMode::Delete : TMailMode::Prefix;
    if (mode == TMailMode::Delete && !ConfirmWholeGroups())
        return;
    failure_.clear();
    // The report is opened before the deleter starts, so every ActionDone line lands in an open
    // report.
    report_->Start();
    auto* deleter = new TMailDeleter(
        store_, pages_.ResultPage->Model().Rows(), mode,
        [this](const TMailActionLine& line, const TMailRowResult& row) { ActionDone(line, row); }, this);
    deleter_ = deleter;
    connect(deleter, &TMailWorker::reported, this, &TMailTask::WorkerMessage);
    connect(deleter, &TMailWorker::failed, this,
            [this](std::exception_ptr failure) { failure_ = ErrorText(window_.LangList(), failure); });
    window_.SetWorkButtons();
    window_.ShowPage(pages_.Deleting);
    StartAnimation(pages_.DeletingBar);
    deleter->Launch();
}

void TMailTask::ActionDone(const TMailActionLine& line, const TMailRowResult& row)
{
    // Each acted-on row updates the result model at its row index and adds one report line.
    pages_.ResultPage->Model().UpdateRow(static_cast<int>(line.Row), row);
    report_->Line(line, row);
}

void TMailTask::StartAnimation(QProgressBar* bar)
{
    // Any earlier animator is dropped first, and the bar restarts at its minimum.
    if (animator_)
        animator_->deleteLater();
    bar->setValue(bar->minimum());
    animator_ = new TThreadProgressing(bar, this);
}

void TMailTask::TogglePause()
{
    // The window flips its paused state first. The shown page's worker and the animator then
    // follow window_.Paused(). On any page other than Finding the deleter is chosen, and a worker
    // that is already gone is skipped.
    window_.TogglePause();
    TMailWorker* worker = window_.CurrentPage() == pages_.Finding ? static_cast<TMailWorker*>(searcher_.data())
                                                                  : static_cast<TMailWorker*>(deleter_.data());
    if (worker != nullptr)
        worker->SetPaused(window_.Paused());
    if (animator_)
        window_.Paused() ? animator_->Stop() : animator_->Resume();
}

void TMailTask::RequestStop()
{
    // Only after confirmation (text 2046) are the search and the action asked to stop. The call
    // does not wait for them.
    if (!Confirm(window_.Text("2046")))
        return;
    for (TMailWorker* worker : {static_cast<TMailWorker*>(searcher_.data()), static_cast<TMailWorker*>(deleter_.data())})
        if (worker != nullptr)
            worker->requestInterruption();
}

void TMailTask::StopWorkers()
{
    // Unlike RequestStop, this also includes the loader, asks no question and blocks in wait until
    // each thread ends, so no worker is still running when it returns.
    for (TMailWorker* worker : {static_cast<TMailWorker*>(loader_.data()), static_cast<TMailWorker*>(searcher_.data()),
                                static_cast<TMailWorker*>(deleter_.data())})
        if (worker != nullptr) {
            worker->requestInterruption();
            worker->wait();
        }
}

} // namespace ts::gui
