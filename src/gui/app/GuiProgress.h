#pragma once
// The engine's progress interface for the window: the bar numbers go to a
// progress bar, every tick goes through TfrmMain::ProgressTick (which pumps
// events, pauses and stops), the step label follows the engine's steps.

#include "engine/Progress.h"

#include <QElapsedTimer>

class QProgressBar;

namespace ts::gui {

class TfrmMain;

class TGuiProgress final : public TProgress {
public:
    TGuiProgress(TfrmMain& main, QProgressBar& bar);

    void Tick(const std::string& suffix) override;
    void SetStep(int textId) override;
    void Warning(const std::string& message) override;

private:
    void CopyBar();

    TfrmMain& main_;
    QProgressBar& bar_;
    QElapsedTimer sinceTick_;
};

} // namespace ts::gui
