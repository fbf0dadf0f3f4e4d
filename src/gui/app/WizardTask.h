#pragma once
// One task of the wizard (a file search, the mail search, ...): it knows its pages
// and what Next and Back do on them. The window keeps the frame, the first page and
// the order of the tasks, and hands Next and Back to the task whose page is shown.

class QWidget;

namespace ts::gui {

class TWizardTask {
public:
    virtual ~TWizardTask() = default;
    // The page is one of the task's.
    virtual bool Owns(QWidget* page) const = 0;
    // The task's page where Back returns to the choice of tasks.
    virtual QWidget* FirstPage() const = 0;
    virtual void Next(QWidget* page) = 0;
    virtual void Back(QWidget* page) = 0;
};

} // namespace ts::gui
