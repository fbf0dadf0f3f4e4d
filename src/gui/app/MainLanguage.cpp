// The main window's texts by text ID. The folder and results pages set their own.

#include "app/FoldersPage.h"
#include "app/Main.h"
#include "app/ResultSteps.h"
#include "app/StepStorage.h"
#include "app/WizardPages.h"
#include "app/WizardTask.h"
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

// The id is looked up in the current language of langList_.
QString TfrmMain::Text(const char* id) const { return langList_.GetText(QString::fromLatin1(id)); }

QString TfrmMain::CountedText(const char* id, std::int64_t count) const
{
    // The count is passed as the single argument, so the text's words take the count's form.
    return langList_.GetCounted(QString::fromLatin1(id), {count});
}

void TfrmMain::ApplyLanguage()
{
    // Controls are matched by objectName. Several ids are shared: 271 labels all four option
    // links, and 20101 is used for both Delete and btnOneFileDel.
    ApplyControlTexts(*this, {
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
        {"lblOpenMoveFolderTop", "20114"}, {"boxOpenMoveFolderClient", "20115"}, {"lblFolder", "20116"},
        {"btnSelectFolder", "20112"},
        {"lblLogTop", "20117"}, {"boxLogClient", "20118"},
        // copies of chosen files
        {"lblFindOneFilesSelect", "352"}, {"boxFindOneFilesSelect", "353"}, {"btnOneFileAdd", "354"},
        {"btnOneFileDel", "20101"}, {"mniOneFileAdd", "355"}, {"mniOneFolderAdd", "356"},
        {"lblOneWhatTop", "358"}, {"boxOneWhatClient", "359"}, {"cbxOneSearchMethodCrc", "2030"},
        {"cbxOneSearchMethodImage", "2031"}, {"cbxOneSearchMethodMp3", "2032"},
        {"cbxOneSearchMethodProperty", "2033"}, {"lblOneSearchMethodMp3Options", "271"},
        {"lblOneSearchMethodPropertyOptions", "271"},
    }, langList_);
    for (TWizardSteps* steps : AllSteps())
        steps->ApplyLanguage();
    // Each method's caption comes from text 2074 + method into slot method - 1, so method 1 reads
    // text 2075 into slot 0.
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        kindCaptions_[method - 1] = Text(std::to_string(2074 + method).c_str());

    // While work runs the buttons keep their work faces; the normal faces are set again only on a
    // page with no work.
    if (!IsWorkingPage(CurrentPage()))
        SetNormalButtons();
    foldersPage_->ApplyLanguage();
    resultsPage_->ApplyLanguage();
    actionPage_->ApplyLanguage();
    // A ShownMethod of 0 means the results show no method, so there is no caption to refresh.
    if (StepStorage().ShownMethod() > 0)
        resultsPage_->SetMethodCaption(KindCaption(StepStorage().ShownMethod()));
    SetMessageCaption(Text("2045"));
    resultSteps_->UpdateTargetHeading();
    LoadQtTranslations(langList_.CurrentLanguage);
    // Dialogs opened later and the texts made from now on take the default; the
    // window's own widgets follow setLocale.
    QLocale::setDefault(InterfaceLocale(langList_.CurrentLanguage));
    // The window's locale is set after the new default, so it picks up that default.
    setLocale(QLocale());
    SetHelpLanguage(Text("20244"), langList_.CurrentLanguage);
    // Runs last so the Alt keys are assigned to the captions just set.
    AssignPageMnemonics();
}

QString TfrmMain::KindCaption(int method) const
{
    // A method outside kFirstMethod..kLastMethod gets an empty caption.
    return method >= kFirstMethod && method <= kLastMethod ? kindCaptions_[method - 1] : QString();
}

} // namespace ts::gui
