// The window side of long work: the two progress ticks, pause, stop and the
// faces of Next and Back while work runs.

#include "app/IconAnimation.h"
#include "app/Main.h"
#include "app/SearchTray.h"
#include "app/WizardTask.h"
#include "shell/Diverse.h"
#include "shell/Language.h"
#include "widgets/Icons.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace ts::gui {

namespace {

// How long one paused wait runs before the tick checks its flags again.
constexpr int kPausePollMs = 80;

// An arrow drawn with angle brackets and the spaces disappear from a button;
// the glyph shows the arrow.
QString ButtonCaption(const QString& text)
{
    // Example: "< Back" becomes "Back". Every space is removed, not only the ones next to the
    // arrow.
    QString caption = text;
    caption.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(' '));
    return caption;
}

QString PercentText(const QProgressBar& bar, bool floating)
{
    // A maximum of 0 is Qt's busy bar and is shown as 0%. The percent runs from 0 to the maximum,
    // a negative value counts as 0, and both ways truncate: 37 of 150 gives 24%.
    if (bar.maximum() == 0)
        return QStringLiteral("0%");
    qint64 range = bar.maximum();
    qint64 position = bar.value() < 0 ? 0 : bar.value();
    qint64 percent = floating ? static_cast<qint64>(static_cast<double>(position) / static_cast<double>(range) * 100.0)
                              : position * 100 / range;
    return QString::number(percent) + QLatin1Char('%');
}

// Waits while paused, but wakes for every event so Next, Back and close act at once.
void WaitWhilePaused()
{
    // The nested loop runs events for kPausePollMs, then returns so the caller checks halt_,
    // stopRequest_ and paused_ again.
    QEventLoop loop;
    QTimer::singleShot(kPausePollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// "m:ss", from an hour on "h:mm:ss".
QString DurationText(qint64 milliseconds)
{
    // Example: 3725000 ms is 3725 s, which gives "2:05" for minutes and seconds and, from an hour
    // on, "1:02:05" with the minutes padded to two digits.
    const qint64 seconds = milliseconds / 1000;
    const QString minutesAndSeconds = QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds.rightJustified(5, QLatin1Char('0')));
}

TIconAnimation* Animation(TSearchTray* tray) { return tray ? tray->animation() : nullptr; }

} // namespace

void TfrmMain::ProgressTick(const QString& suffix)
{
    // halt_ is checked before anything is drawn, and stopRequest_ after the percent and tray hint
    // are shown; both leave by throwing. Events are processed on each tick so Pause and Stop can
    // set the flags. While paused, the tray animation is suspended and the loop waits and repeats.
    // Once running again, a suspended animation is resumed, which also undoes RequestStop's
    // suspension when the user declined to stop.
    for (;;) {
        if (halt_)
            throw EMyHalt();
        lblPercent->setText(pbrFind->maximum() == 0 ? QStringLiteral("0%") : PercentText(*pbrFind, true) + suffix);
        if (searchTray_)
            searchTray_->SetHint(lblPercent->text(), lblStep->text());
        if (stopRequest_)
            throw EMyStop();
        QCoreApplication::processEvents();
        if (!paused_)
            break;
        if (TIconAnimation* animation = Animation(searchTray_.get()); animation && !animation->Suspended())
            animation->Suspend();
        WaitWhilePaused();
    }
    if (TIconAnimation* animation = Animation(searchTray_.get()); animation && animation->Suspended())
        animation->Resume();
}

void TfrmMain::ActionProgressTick()
{
    // The file action's bar unless the page shown has a run of its own.
    TWizardSteps* steps = StepsOf(CurrentPage());
    // RunProgress may leave either pointer null, and each null falls back on its own to the
    // deleting page's bar or label.
    TWizardSteps::TRunProgress run = steps != nullptr ? steps->RunProgress(CurrentPage()) : TWizardSteps::TRunProgress();
    QProgressBar& bar = run.Bar != nullptr ? *run.Bar : *pbrDeleting;
    QLabel& label = run.Percent != nullptr ? *run.Percent : *lblDeletingPercent;
    for (;;) {
        if (halt_)
            throw EMyHalt();
        label.setText(PercentText(bar, false));
        if (stopRequest_)
            throw EMyStop();
        QCoreApplication::processEvents();
        if (!paused_)
            break;
        WaitWhilePaused();
    }
}

// Clears flags left from an earlier run and sets the bar to 0..0, Qt's busy indicator, until the
// work knows its range.
void TfrmMain::ResetProgress()
{
    stopRequest_ = false;
    paused_ = false;
    lblPercent->setText(QStringLiteral("0%"));
    lblFindingTime->clear();
    lblFindingFile->clear();
    lblFindingFile->setToolTip(QString());
    pbrFind->setRange(0, 0);
    pbrFind->setValue(0);
}

// The step's text id is looked up as its decimal string.
void TfrmMain::SetStepText(int textId) { lblStep->setText(Text(std::to_string(textId).c_str())); }

// A negative remainingMs means unknown and is left out, and fromStore is shown only when it is
// above 0. The file name is elided in the middle to the label's current width, with the full path
// in the tooltip.
void TfrmMain::ShowProgressDetails(qint64 elapsedMs, qint64 remainingMs, const QString& file, qint64 fromStore)
{
    QString time = FormatText(Text("20245"), {DurationText(elapsedMs)});
    if (remainingMs >= 0)
        time += QStringLiteral("    ") + FormatText(Text("20246"), {DurationText(remainingMs)});
    if (fromStore > 0)
        time += QStringLiteral("    ") + CountedText("20604", fromStore);
    lblFindingTime->setText(time);
    lblFindingFile->setText(lblFindingFile->fontMetrics().elidedText(file, Qt::ElideMiddle, lblFindingFile->width()));
    lblFindingFile->setToolTip(file);
}

void TfrmMain::TogglePause()
{
    paused_ = !paused_;
    // Glyph 4 and a bold caption mark the paused state; glyph 3 is the work face that
    // SetWorkButtons also uses. Mnemonics are reassigned because the caption changed.
    if (paused_) {
        btnNext->setText(ButtonCaption(Text("2050")));
        btnNext->setIcon(NextBackGlyph(4));
    } else {
        btnNext->setText(ButtonCaption(Text("2040")));
        btnNext->setIcon(NextBackGlyph(3));
    }
    QFont font = btnNext->font();
    font.setBold(paused_);
    btnNext->setFont(font);
    AssignPageMnemonics();
}

void TfrmMain::RequestStop()
{
    // The animation is suspended while the question is open.
    TIconAnimation* animation = Animation(searchTray_.get());
    if (animation)
        animation->Suspend();
    if (!Confirm(Text("2046")))
        return;
    if ((animation = Animation(searchTray_.get())) != nullptr)
        animation->Resume();
    stopRequest_ = true;
}

void TfrmMain::SetButtonFaces(const char* nextText, int nextGlyph, bool nextBold, const char* backText, int backGlyph,
                              bool backGlyphRight)
{
    btnNext->setText(ButtonCaption(Text(nextText)));
    btnNext->setIcon(NextBackGlyph(nextGlyph));
    QFont font = btnNext->font();
    font.setBold(nextBold);
    btnNext->setFont(font);
    btnBack->setText(ButtonCaption(Text(backText)));
    btnBack->setIcon(NextBackGlyph(backGlyph));
    btnBack->setLayoutDirection(backGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
    AssignPageMnemonics();
}

void TfrmMain::SetNormalButtons() { SetButtonFaces("2027", 1, false, "2026", 0, false); }

void TfrmMain::SetWorkButtons()
{
    // Flags left from an earlier run are cleared, so new work does not stop or pause at its first
    // tick.
    stopRequest_ = false;
    paused_ = false;
    SetButtonFaces("2040", 3, false, "2041", 2, true);
}

} // namespace ts::gui
