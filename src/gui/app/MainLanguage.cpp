// The main window's texts by text ID. The folder and results pages set their own.

#include "app/FoldersPage.h"
#include "app/Main.h"
#include "app/ResultSteps.h"
#include "app/StepStorage.h"
#include "mail/MailResultPage.h"
#include "mail/MailWhatPage.h"
#include "results/ActionPage.h"
#include "results/ResultsPage.h"
#include "widgets/HelpForm.h"
#include "widgets/LinkLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

namespace ts::gui {

namespace {

enum class TTextKind { Caption, Hint };

struct TControlText {
    const char* Control;
    const char* Id;
    TTextKind Kind = TTextKind::Caption;
};

constexpr TControlText kControlTexts[] = {
    {"btnOptions", "2024"}, {"btnExit", "2025"}, {"btnHelp", "361"},
    // tbsFirst
    {"lblFirstTop", "2020"}, {"gbxFirstClient", "2021"}, {"rbtFirstFind", "2022"}, {"rbtFirstOpen", "2023"},
    {"rbtFirstRecovery", "251"}, {"rbtFirstFindOne", "351"}, {"rbtFirstMail", "371"},
    // tbsWhat
    {"lblWhatTop", "2028"}, {"gbxWhatClient", "2029"}, {"cbxSearchMethodCrc", "2030"},
    {"cbxSearchMethodImage", "2031"}, {"cbxSearchMethodMp3", "2032"}, {"cbxSearchMethodProperty", "2033"},
    {"cbxSearchMethodZero", "2034"}, {"btnFilter", "261"}, {"lblSearchMethodPropertyOptions", "271"},
    {"lblSearchMethodMp3Options", "271"},
    {"lblFoldersTop", "2035"},
    {"lblFindingTop", "2051"}, {"boxFindingClient", "2052"},
    {"lblResultsTop", "2053"},
    // tbsAction and what follows it
    {"lblActionTop", "2099"}, {"boxActionClient", "20100"}, {"rbtActionDelete", "20101"},
    {"rbtActionDeleteToRecicly", "20102"}, {"rbtActionMove", "20103"}, {"rbtActionCopy", "20104"},
    {"lblDeletingTop", "20107"}, {"boxDeletingClient", "20108"},
    {"lblOpenResultTop", "20109"}, {"boxOpenResultClient", "20110"}, {"lblOpenResultFileChoose", "20111"},
    {"btnResultOpen", "20112"},
    {"lblOpenMoveFolderTop", "20114"}, {"boxOpenMoveFolderClient", "20115"}, {"lblFolder", "20116"},
    {"btnSelectFolder", "20112"},
    {"lblLogTop", "20117"}, {"boxLogClient", "20118"},
    // restore
    {"lblOpenRestoreFolderTop", "252"}, {"boxOpenRestoreFolderClient", "20115"}, {"lblRestoreFolder", "20116"},
    {"btnFolderRestoreSelect", "20112"},
    {"lblRestoreFilesTop", "253"}, {"boxRestoreFilesClient", "254"}, {"cbxRestoreCreateDir", "255"},
    {"cbxRestoreCopyExist", "256"}, {"btnRestoreRun", "2054", TTextKind::Hint},
    {"btnRestoreSelect", "2056", TTextKind::Hint}, {"btnRestoreSelectAll", "2059", TTextKind::Hint},
    {"btnRestoreSelectNone", "2060", TTextKind::Hint}, {"btnRestoreSelectInvert", "2061", TTextKind::Hint},
    {"lblRestoringTop", "257"}, {"boxRestoringClient", "258"},
    {"btnRestoreLogSave", "259"}, {"boxRestoreLogClient", "20118"}, {"lblRestoreLogTop", "2510"},
    // copies of chosen files
    {"lblFindOneFilesSelect", "352"}, {"boxFindOneFilesSelect", "353"}, {"btnOneFileAdd", "354"},
    {"btnOneFileDel", "20101"}, {"mniOneFileAdd", "355"}, {"mniOneFolderAdd", "356"},
    {"lblOneWhatTop", "358"}, {"boxOneWhatClient", "359"}, {"cbxOneSearchMethodCrc", "2030"},
    {"cbxOneSearchMethodImage", "2031"}, {"cbxOneSearchMethodMp3", "2032"},
    {"cbxOneSearchMethodProperty", "2033"}, {"lblOneSearchMethodMp3Options", "271"},
    {"lblOneSearchMethodPropertyOptions", "271"},
    // mail
    {"lblMailWhatTop", "372"}, {"boxMailFindingClient", "2052"}, {"lblMailFindingTop", "377"},
    {"lblMailResultTop", "378"},
    {"lblMailActionTop", "3717"}, {"gbxMailActionClient", "3718"}, {"rbtMailActionDelete", "3719"},
    {"rbtMailActionRename", "3720"},
    {"lblMailDeletingTop", "3721"}, {"gbxMailDeletingClient", "3722"},
    {"lblMailLogTop", "20118"}, {"gbxMailLogClient", "20118"}, {"btnMailLogSave", "259"},
};

void SetCaption(QObject* control, const QString& text)
{
    if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
    else if (auto* link = qobject_cast<TLinkLabel*>(control))
        link->SetLinkText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
}

void SetHint(QObject* control, const QString& text)
{
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setToolTip(text);
}

} // namespace

QString TfrmMain::Text(const char* id) const { return langList_.GetText(QString::fromLatin1(id)); }

QString TfrmMain::CountedText(const char* id, std::int64_t count) const
{
    return langList_.GetCounted(QString::fromLatin1(id), {count});
}

void TfrmMain::ApplyLanguage()
{
    for (const TControlText& entry : kControlTexts) {
        QObject* control = findChild<QObject*>(QString::fromLatin1(entry.Control));
        if (control == nullptr)
            continue;
        QString text = Text(entry.Id);
        if (entry.Kind == TTextKind::Hint)
            SetHint(control, text);
        else
            SetCaption(control, text);
    }
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        kindCaptions_[method - 1] = Text(std::to_string(2074 + method).c_str());

    if (!IsWorkingPage(CurrentPage()))
        SetNormalButtons();
    foldersPage_->ApplyLanguage();
    resultsPage_->ApplyLanguage();
    actionPage_->ApplyLanguage();
    mailWhatPage_->ApplyLanguage();
    mailResultPage_->ApplyLanguage();
    if (StepStorage().ShownMethod() > 0)
        resultsPage_->SetMethodCaption(KindCaption(StepStorage().ShownMethod()));
    SetMessageCaption(Text("2045"));
    resultSteps_->UpdateTargetHeading();
    LoadQtTranslations(langList_.CurrentLanguage);
    // Dialogs opened later and the texts made from now on take the default; the
    // window's own widgets follow setLocale.
    QLocale::setDefault(InterfaceLocale(langList_.CurrentLanguage));
    setLocale(QLocale());
    SetHelpLanguage(Text("20244"), langList_.CurrentLanguage);
    AssignPageMnemonics();
}

QString TfrmMain::KindCaption(int method) const
{
    return method >= kFirstMethod && method <= kLastMethod ? kindCaptions_[method - 1] : QString();
}

} // namespace ts::gui
