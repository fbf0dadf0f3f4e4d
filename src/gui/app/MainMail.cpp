// The mail task: the folder tree loader, the search and the action run on their
// own worker threads; the window starts them, pauses and stops them, and moves on
// when they report with message 1295 or 1296.

#include "app/Main.h"
#include "app/ThreadProgressing.h"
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
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"

#include <QProgressBar>
#include <QPushButton>


namespace ts::gui {

// Only one load runs at a time: while mailLoader_ holds a loader, a second call returns at once.
// The tree, the store and the last failure are cleared before the source is checked. So a found
// source with no path leaves the page empty with no store, and NextOnMailWhat then refuses to go
// on.
void TfrmMain::StartMailLoader()
{
    if (mailLoader_)
        return; // the source cannot change while its folders load
    mailWhatPage_->Tree()->ClearMailFolders();
    mailStore_.reset();
    mailFailure_.clear();
    const TMailSource source = mailWhatPage_->Source();
    if (source.Kind == TMailSourceKind::Found && source.Path.isEmpty())
        return; // none found: the page offers the other sources
    // Nothing may start a second load while the keyring or the user is asked.
    SetNavigationEnabled(false);
    mailWhatPage_->SetLoading(true);
    // An empty optional means the password was asked for and refused. Navigation and the loading
    // state are restored here because no loader will finish to do it.
    const std::optional<TMailPassword> password = MailPassword(source, mailAskPassword_, langList_, this);
    if (!password) { // asked for and refused
        SetNavigationEnabled(true);
        mailWhatPage_->SetLoading(false);
        return;
    }
    // The callback runs only once the store has opened. It keeps the store, stops asking for the
    // password next time, and keeps the source together with the password that worked.
    auto* loader = new TMailWhatLoader(source, password->Text, mailWhatPage_->Tree(), this,
                                       [this, source, password = *password](std::shared_ptr<TMailStore> store) {
                                           mailStore_ = std::move(store);
                                           mailAskPassword_ = false;
                                           mailWhatPage_->RememberSource();
                                           KeepMailPassword(source, password);
                                       });
    mailLoader_ = loader;
    // Both handlers are connected before Launch, so a failure or an end that comes at once is not
    // missed.
    connect(loader, &TMailWorker::failed, this, [this](const QString& reason) {
        mailFailure_ = reason;
        mailAskPassword_ = true; // a kept password may be the reason
    });
    // Navigation comes back when the thread ends, whether it opened the store or failed.
    connect(loader, &QThread::finished, this, [this] {
        SetNavigationEnabled(true);
        mailWhatPage_->SetLoading(false);
        mailWhatPage_->Tree()->expandAll();
    });
    loader->Launch();
}

// Without a store, an IMAP source is opened first, and Next must be pressed again once folders are
// ticked. Any other source needs a store and at least one ticked folder. The searcher fills the
// result model, which is cleared first so a new search never shows old rows.
void TfrmMain::NextOnMailWhat()
{
    // An account not opened yet: Next opens it, and its folders are ticked next.
    if (!mailStore_ && mailWhatPage_->Source().Kind == TMailSourceKind::Imap) {
        StartMailLoader();
        return;
    }
    if (!mailStore_ || mailWhatPage_->Tree()->CountTickedMailFolders() == 0) {
        ShowInfo(Text("2038"));
        return;
    }
    mailResultPage_->Model().Clear();
    mailResultPage_->SetMailStore(mailStore_);
    mailFailure_.clear();
    TMailCriteria criteria;
    criteria.CompareSubject = mailWhatPage_->CompareSubject();
    criteria.CompareBody = mailWhatPage_->CompareBody();
    auto* searcher = new TMailSearcher(mailStore_, mailWhatPage_->Tree()->TickedFolders(), criteria,
                                       mailResultPage_->Model(), this);
    mailSearcher_ = searcher;
    connect(searcher, &TMailWorker::failed, this, [this](const QString& reason) { mailFailure_ = reason; });
    // The work faces go on before the finding page shows. The thread starts last, after its
    // failure handler is connected.
    SetWorkButtons();
    ShowPage(tbsMailFinding);
    StartMailAnimation(pbrMailFinding);
    searcher->Launch();
}

// Returns true when no group would lose every copy. Otherwise MailGroupsLostWhole lists the group
// ids, and for the i-th id the dialog lists each marked mail as folder path, colon, subject. The
// lambda reads rows and lost by reference, so it is only valid during the ConfirmLosingGroups
// call.
bool TfrmMain::ConfirmWholeMailGroups()
{
    const TMailRows& rows = mailResultPage_->Model().Rows();
    const std::vector<std::int32_t> lost = MailGroupsLostWhole(rows);
    if (lost.empty())
        return true;
    return ConfirmLosingGroups(CountedText("3739", lost.size()), lost.size(),
                               [&](std::size_t i) {
                                   QStringList mails;
                                   for (const TMailRowResult& row : rows)
                                       if (row.Group == lost[i] && row.Marked)
                                           mails << QString::fromUtf8(row.FolderPath) + QStringLiteral(": ")
                                                        + QString::fromUtf8(row.Subject);
                                   return NamedMembers(mails);
                               });
}

void TfrmMain::NextOnMailAction()
{
    // Choice 0 deletes and any other choice prefixes. Only deleting asks about groups that would
    // be lost whole.
    const TMailMode mode = mailActionPage_->MailMode() == 0 ? TMailMode::Delete : TMailMode::Prefix;
    if (mode == TMailMode::Delete && !ConfirmWholeMailGroups())
        return;
    mailFailure_.clear();
    // The report is started before the deleter, so each MailActionDone call has a started report
    // to write its line to.
    mailReport_->Start();
    auto* deleter = new TMailDeleter(
        mailStore_, mailResultPage_->Model().Rows(), mode,
        [this](const TMailActionLine& line, const TMailRowResult& row) { MailActionDone(line, row); }, this);
    mailDeleter_ = deleter;
    connect(deleter, &TMailWorker::failed, this, [this](const QString& reason) { mailFailure_ = reason; });
    SetWorkButtons();
    ShowPage(tbsMailDeleting);
    StartMailAnimation(pbrMailDeleting);
    deleter->Launch();
}

// Called for each handled row: the result model takes the row's new state at index line.Row, and
// the report gets the same line.
void TfrmMain::MailActionDone(const TMailActionLine& line, const TMailRowResult& row)
{
    mailResultPage_->Model().UpdateRow(static_cast<int>(line.Row), row);
    mailReport_->Line(line, row);
}

// The previous animator is released with deleteLater and the bar is set back to its minimum, so
// only one animator drives a bar at a time.
void TfrmMain::StartMailAnimation(QProgressBar* bar)
{
    if (mailAnimator_)
        mailAnimator_->deleteLater();
    bar->setValue(bar->minimum());
    mailAnimator_ = new TThreadProgressing(bar, this);
}

// TogglePause flips the window's pause flag first, and the worker then takes that flag. On the
// finding page the searcher is paused, on any other page the deleter; either may be null when none
// runs.
void TfrmMain::ToggleMailPause()
{
    TogglePause();
    TMailWorker* worker = CurrentPage() == tbsMailFinding ? static_cast<TMailWorker*>(mailSearcher_.data())
                                                          : static_cast<TMailWorker*>(mailDeleter_.data());
    if (worker != nullptr)
        worker->SetPaused(Paused());
    if (mailAnimator_)
        Paused() ? mailAnimator_->Stop() : mailAnimator_->Resume();
}

// Asks first, then only requests interruption of the searcher and the deleter. It does not wait
// for them, and the loader is left to run.
void TfrmMain::RequestMailStop()
{
    if (!Confirm(Text("2046")))
        return;
    for (TMailWorker* worker : {static_cast<TMailWorker*>(mailSearcher_.data()),
                                static_cast<TMailWorker*>(mailDeleter_.data())})
        if (worker != nullptr)
            worker->requestInterruption();
}

// Each worker still present, the loader included, is asked to stop and waited for in turn, so this
// blocks until every running thread has ended.
void TfrmMain::StopMailWorkers()
{
    for (TMailWorker* worker : {static_cast<TMailWorker*>(mailLoader_.data()),
                                static_cast<TMailWorker*>(mailSearcher_.data()),
                                static_cast<TMailWorker*>(mailDeleter_.data())})
        if (worker != nullptr) {
            worker->requestInterruption();
            worker->wait();
        }
}

} // namespace ts::gui
