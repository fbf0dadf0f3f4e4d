/*
 * Runs the moved-files walk on its own thread and sends the entries to context_'s thread in
 * batches. A batch goes out at 500 entries, or with whatever has gathered once 50 ms have passed.
 * The last partial batch goes after the walk ends, whether it was stopped or not.
 */
#include "results/RestoreFilesLoad.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace ts::gui {

namespace {

// Rows arrive in batches: one queued call per entry would flood the event loop.
constexpr std::size_t kBatchEntries = 500;
constexpr qint64 kBatchMs = 50;

} // namespace

TRestoreFilesLoad::TRestoreFilesLoad(std::string folder, QObject* context, TDeliver deliver)
    : folder_(std::move(folder)), context_(context), deliver_(std::move(deliver))
{
}

TRestoreFilesLoad::~TRestoreFilesLoad()
{
    Stop();
    // Waits for run to return so the walk never outlives folder_, stop_ and skipped_.
    wait();
}

void TRestoreFilesLoad::Flush(std::vector<TRestoreEntry>& batch)
{
    if (batch.empty())
        return;
    // The lambda owns a copy of deliver_ and the moved batch, so the queued call needs nothing
    // from this loader.
    QMetaObject::invokeMethod(
        context_, [deliver = deliver_, entries = std::move(batch)]() mutable { deliver(std::move(entries)); },
        Qt::QueuedConnection);
    batch.clear();
}

void TRestoreFilesLoad::run()
{
    setPriority(QThread::LowestPriority);
    std::vector<TRestoreEntry> batch;
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    ListMovedFiles(
        folder_,
        [&](const TRestoreEntry& entry) {
            batch.push_back(entry);
            if (batch.size() >= kBatchEntries || sinceFlush.elapsed() >= kBatchMs) {
                Flush(batch);
                sinceFlush.restart();
            }
        },
        stop_, [this](const TRestoreEntry& entry) { skipped_.push_back(entry); });
    Flush(batch);
}

} // namespace ts::gui
