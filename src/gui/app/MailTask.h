#pragma once
// The mail task: its pages, what Next and Back do on them, and its workers (the
// folder loader, the search and the action) on their own threads, which report here.

#include "app/WizardTask.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressBar;
class QStackedWidget;

namespace ts {
class TLangList;
class TMailStore;
struct TMailActionLine;
struct TMailRowResult;
}

namespace ts::gui {

class TfrmMain;
class TMailActionPage;
class TMailDeleter;
class TMailReport;
class TMailResultPage;
class TMailSearcher;
class TMailWhatLoader;
class TMailWhatPage;
class TReportLog;
class TThreadProgressing;

// The mail pages, made with the task on the wizard's page stack.
struct TMailPages {
    QWidget* What = nullptr;
    QWidget* Finding = nullptr;
    QWidget* Result = nullptr;
    QWidget* Action = nullptr;
    QWidget* Deleting = nullptr;
    QWidget* Log = nullptr;
    TMailWhatPage* WhatPage = nullptr;
    TMailResultPage* ResultPage = nullptr;
    TMailActionPage* ActionPage = nullptr;
    QProgressBar* FindingBar = nullptr;
    QProgressBar* DeletingBar = nullptr;
    TReportLog* Report = nullptr;
};

class TMailTask : public QObject, public TWizardTask {
    Q_OBJECT
public:
    // lastBrowsedFolder: the folder the folder dialogs of every page start in.
    TMailTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder);
    ~TMailTask() override;

    // From the first page: the source page, with its folders loading.
    void Start() override;
    bool Owns(QWidget* page) const override;
    QWidget* FirstPage() const override { return pages_.What; }
    void Next(QWidget* page) override;
    void Back(QWidget* page) override;
    void Shown(QWidget* page) override;
    bool IsWorking(QWidget* page) const override;
    int HelpTopic(QWidget* page) const override;
    void ApplyLanguage() override;
    // The search runs while this page is shown.
    QWidget* FindingPage() const { return pages_.Finding; }
    const TReportLog& Report() const { return *pages_.Report; }
    // What a worker reported (kMailWorkMessage, kMailFolderMessage) moves the wizard on.
    void WorkerMessage(int message, int parameter);
    // Stops every worker and waits for it; the window does so before its pages go.
    void StopWorkers();

private:
    void StartLoader();
    void NextOnWhat();
    void NextOnAction();
    // The whole-group question before mails are deleted; false when the user keeps them.
    bool ConfirmWholeGroups();
    void TogglePause();
    void RequestStop();
    // The bar's animation while a worker runs.
    void StartAnimation(QProgressBar* bar);
    void ActionDone(const TMailActionLine& line, const TMailRowResult& row);

    TfrmMain& window_;
    const TMailPages pages_;
    QString lastLogName_;
    TLangList& langList_;
    std::unique_ptr<TMailReport> report_;
    // The workers free themselves; these go null then.
    QPointer<TMailWhatLoader> loader_;
    QPointer<TMailSearcher> searcher_;
    QPointer<TMailDeleter> deleter_;
    QPointer<TThreadProgressing> animator_;
    // The store whose folders the tree shows; the search and the action use it.
    std::shared_ptr<TMailStore> store_;
    // Why the last worker failed, shown when it reports.
    QString failure_;
    // The next IMAP load asks for the password even when the keyring holds one.
    bool askPassword_ = false;
};

} // namespace ts::gui
