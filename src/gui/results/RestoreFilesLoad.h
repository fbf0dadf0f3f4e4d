#pragma once
// The listing worker of the restore task: walks a moved-files folder on its own
// thread and hands the entries to the window in batches, which adds the rows on the
// main thread. A stop ends the walk at the next entry.

#include "results/MovedFiles.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace ts::gui {

class TRestoreFilesLoad : public QThread {
    Q_OBJECT
public:
    using TDeliver = std::function<void(std::vector<TRestoreEntry> entries)>;

    // deliver runs on the thread of context, once per batch, in listing order.
    TRestoreFilesLoad(std::string folder, QObject* context, TDeliver deliver);
    ~TRestoreFilesLoad() override; // stops and waits

    void Stop() { stop_ = true; }
    // The entries that are never restored (links, pipes, partial copies); complete
    // once the thread has finished.
    const std::vector<TRestoreEntry>& Skipped() const { return skipped_; }

protected:
    void run() override;

private:
    void Flush(std::vector<TRestoreEntry>& batch);

    std::string folder_;
    QObject* context_;
    TDeliver deliver_;
    std::atomic<bool> stop_{false};
    std::vector<TRestoreEntry> skipped_;
};

} // namespace ts::gui
