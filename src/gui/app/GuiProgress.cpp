#include "app/GuiProgress.h"

#include "app/Main.h"
#include "app/MessageBoxes.h"

#include <QProgressBar>

#include <climits>

namespace ts::gui {

namespace {

// The engine calls Tick for every few files; drawing and pumping events that
// often would cost more than the search. A Stop or Pause still acts within this.
constexpr qint64 kTickIntervalMs = 15;

} // namespace

TGuiProgress::TGuiProgress(TfrmMain& main, QProgressBar& bar) : main_(main), bar_(bar) {}

void TGuiProgress::CopyBar()
{
    // QProgressBar counts in int; byte counts of large searches do not fit.
    std::int64_t maximum = Bar.Maximum;
    std::int64_t position = Bar.Position;
    std::int64_t minimum = Bar.Minimum;
    while (maximum > INT_MAX) {
        maximum /= 1024;
        position /= 1024;
        minimum /= 1024;
    }
    bar_.setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    bar_.setValue(static_cast<int>(std::clamp(position, minimum, maximum)));
}

void TGuiProgress::Tick(const std::string& suffix)
{
    if (sinceTick_.isValid() && sinceTick_.elapsed() < kTickIntervalMs && !main_.Paused())
        return;
    sinceTick_.start();
    CopyBar();
    main_.ProgressTick(QString::fromStdString(suffix));
}

void TGuiProgress::SetStep(int textId)
{
    // A new step starts its bar from zero; a confirmed Stop or a pause stays in force.
    Bar = TProgressBar();
    CopyBar();
    main_.SetStepText(textId);
}

void TGuiProgress::Warning(const std::string& message) { ShowError(QString::fromStdString(message)); }

} // namespace ts::gui
