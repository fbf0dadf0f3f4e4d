/*
 * Base thread of the mail workers: Launch starts it at the lowest priority, CheckStop is polled
 * between steps to stop or wait, and Failed turns a caught exception into either a quiet end or a
 * failed signal.
 */
#include "mail/MailWorker.h"

#include "shell/Diverse.h"

namespace ts::gui {

namespace {
constexpr int kPausePollMs = 100;
}

TMailWorker::TMailWorker(QObject* parent) : QThread(parent), parent_(parent)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TMailWorker::Launch() { start(QThread::LowestPriority); }

void TMailWorker::CheckStop() const
{
    for (;;) {
        if (isInterruptionRequested())
            throw EMyStop();
        if (!paused_)
            return;
        msleep(kPausePollMs);
    }
}

bool TMailWorker::Failed(std::exception_ptr failure)
{
    if (!failure)
        return false;
    // Rethrowing is how the stored exception's type is tested; EMyStop and EMyHalt end quietly,
    // while anything else is emitted through failed.
    try {
        std::rethrow_exception(failure);
    } catch (const EMyStop&) {
    } catch (const EMyHalt&) {
    } catch (...) {
        Q_EMIT failed(failure);
    }
    return true;
}

void TMailWorker::OnParentThread(std::function<void()> call) const
{
    QMetaObject::invokeMethod(parent_, std::move(call));
}

} // namespace ts::gui
