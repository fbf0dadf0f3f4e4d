#pragma once
// The engine's progress interface for the window: the bar numbers go to a
// progress bar, every tick goes through TfrmMain::ProgressTick (which pumps
// events, pauses and stops), the step label follows the engine's steps.

#include "engine/Progress.h"

#include <QElapsedTimer>

#include <functional>

class QProgressBar;

namespace ts::gui {

class TfrmMain;

class TGuiProgress final : public TProgress {
public:
    TGuiProgress(TfrmMain& main, QProgressBar& bar);

    void Tick(const std::string& suffix) override;
    void SetStep(int textId) override;
    void Warning(const TCodedText& message) override;

private:
    TfrmMain& main_;
    QProgressBar& bar_;
    QElapsedTimer sinceTick_;
    QElapsedTimer sinceStep_;
    int step_ = 0;
};

// The same for file actions and restores: every tick goes through
// TfrmMain::ActionProgressTick, after the caller's drawing (report lines, say).
class TGuiActionProgress final : public TProgress {
public:
    TGuiActionProgress(TfrmMain& main, QProgressBar& bar, std::function<void()> draw);

    void Tick(const std::string& suffix) override;

private:
    TfrmMain& main_;
    QProgressBar& bar_;
    std::function<void()> draw_;
    QElapsedTimer sinceTick_;
};

} // namespace ts::gui
