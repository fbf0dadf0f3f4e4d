#pragma once
// An indeterminate progress bar for the mail workers: the bar's position creeps
// forward every 173 ms and starts again at its minimum.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QProgressBar;

namespace ts::gui {

class TThreadProgressing : public QObject {
    Q_OBJECT
public:
    // Starts at once.
    TThreadProgressing(QProgressBar* bar, QObject* parent);
    void Stop();
    void Resume(); // after a Stop, from where the bar stands

private:
    void Step();

    QPointer<QProgressBar> bar_;
    QTimer timer_;
};

} // namespace ts::gui
