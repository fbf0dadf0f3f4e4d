#pragma once
// The wizard's pages go to objects that know what Next and Back do on them: a task
// of the first page (a file search, the mail search, ...) or the steps several tasks
// lead to (the results of a file search or of a loaded result). The window keeps the
// frame, the first page and the order of the tasks, and hands Next and Back on.
// Each object makes its pages on the wizard's page stack and words them itself.

class QLabel;
class QProgressBar;
class QWidget;

namespace ts::gui {

class TWizardSteps {
public:
    virtual ~TWizardSteps() = default;
    // The page is one of these steps'.
    virtual bool Owns(QWidget* page) const = 0;
    virtual void Next(QWidget* page) = 0;
    virtual void Back(QWidget* page) = 0;
    // One of the pages was shown: what it shows depends on what came before.
    virtual void Shown(QWidget* /*page*/) {}
    virtual void Hidden(QWidget* /*page*/) {}
    // Work runs while the page is shown.
    virtual bool IsWorking(QWidget* /*page*/) const { return false; }
    // The help topic of the page; 0 without help.
    virtual int HelpTopic(QWidget* /*page*/) const { return 0; }
    // The bar and percent label of a page where a run goes on the main thread.
    struct TRunProgress {
        QProgressBar* Bar = nullptr;
        QLabel* Percent = nullptr;
    };
    virtual TRunProgress RunProgress(QWidget* /*page*/) const { return {}; }
    // The pages' texts in the language chosen.
    virtual void ApplyLanguage() {}
};

class TWizardTask : public TWizardSteps {
public:
    // Chosen on the first page: shows the task's first page and prepares it.
    virtual void Start() = 0;
    // The task's page where Back returns to the choice of tasks.
    virtual QWidget* FirstPage() const = 0;
};

} // namespace ts::gui
