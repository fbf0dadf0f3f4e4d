#include "app/GuiProgress.h"

#include "app/Main.h"
#include "widgets/ErrorTexts.h"
#include "widgets/MessageBoxes.h"

#include <QProgressBar>

#include <climits>

namespace ts::gui {

namespace {

// The engine calls Tick for every few files; drawing and pumping events that
// often would cost more than the search. A Stop or Pause still acts within this.
constexpr qint64 kTickIntervalMs = 15;

// QProgressBar counts in int; byte counts of large searches do not fit.
void CopyBar(const TProgressBar& from, QProgressBar& bar)
{
    std::int64_t maximum = from.Maximum;
    std::int64_t position = from.Position;
    std::int64_t minimum = from.Minimum;
    while (maximum > INT_MAX) {
        maximum /= 1024;
        position /= 1024;
        minimum /= 1024;
    }
    bar.setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    bar.setValue(static_cast<int>(std::clamp(position, minimum, maximum)));
}

} // namespace

// Collecting files has no known total: its bar only shows that work goes on.
constexpr int kCollectingStep = 2042;

TGuiProgress::TGuiProgress(TfrmMain& main, QProgressBar& bar) : main_(main), bar_(bar) { sinceStep_.start(); }

void TGuiProgress::Tick(const std::string& suffix)
{
    if (sinceTick_.isValid() && sinceTick_.elapsed() < kTickIntervalMs && !main_.Paused())
        return;
    sinceTick_.start();
    CopyBar(Bar, bar_);
    const qint64 elapsed = sinceStep_.elapsed();
    const std::int64_t done = Bar.Position - Bar.Minimum;
    const std::int64_t left = Bar.Maximum - Bar.Position;
    const bool known = step_ != kCollectingStep && done > 0 && left >= 0;
    const qint64 remaining = known ? static_cast<qint64>(static_cast<double>(elapsed) * static_cast<double>(left)
                                                         / static_cast<double>(done))
                                   : -1;
    main_.ShowProgressDetails(elapsed, remaining, QString::fromStdString(Current), FromStore);
    main_.ProgressTick(QString::fromStdString(suffix));
}

void TGuiProgress::SetStep(int textId)
{
    // A new step starts its bar from zero; a confirmed Stop or a pause stays in force.
    Bar = TProgressBar();
    Current.clear();
    CopyBar(Bar, bar_);
    step_ = textId;
    sinceStep_.start();
    main_.SetStepText(textId);
}

void TGuiProgress::Warning(const TCodedText& message) { ShowWarning(ErrorText(main_.LangList(), message)); }

TGuiActionProgress::TGuiActionProgress(TfrmMain& main, QProgressBar& bar, std::function<void()> draw)
    : main_(main), bar_(bar), draw_(std::move(draw))
{
}

void TGuiActionProgress::Tick(const std::string&)
{
    if (sinceTick_.isValid() && sinceTick_.elapsed() < kTickIntervalMs && !main_.Paused())
        return;
    sinceTick_.start();
    CopyBar(Bar, bar_);
    draw_();
    main_.ActionProgressTick();
}

} // namespace ts::gui
