/*
 * Runs a background thread that renders thumbnails for picture rows and hands each one back
 * through a signal tagged with the worker's generation. The list jobs are fixed at construction.
 * The main thread may replace the queue of recently painted rows at any time through PublishQueue,
 * and both threads touch it only under the mutex. Before each list job the worker drains the
 * queue, then takes the list job unless that row was already served.
 */
#include "results/ResultShowLoadImages.h"

#include "engine/MediaReaders.h"

#include <algorithm>
#include <chrono>

namespace ts::gui {

bool TThumbnailQueue::Push(int row)
{
    // When the queue is over its limit, the oldest row is dropped before the new one is added.
    if (std::find(rows_.begin(), rows_.end(), row) != rows_.end())
        return false;
    if (static_cast<int>(rows_.size()) > limit_)
        rows_.erase(rows_.begin());
    rows_.push_back(row);
    return true;
}

TResultShowLoadImages::TResultShowLoadImages(TMediaReaders& readers, quint64 generation, int rowCount,
                                             std::vector<TThumbnailJob> listJobs, QObject* parent)
    : QThread(parent), readers_(readers), generation_(generation), listJobs_(std::move(listJobs)),
      served_(static_cast<std::size_t>(rowCount))
{
}

void TResultShowLoadImages::PublishQueue(std::vector<TThumbnailJob> queued)
{
    const std::lock_guard lock(mutex_);
    queued_ = std::move(queued);
}

void TResultShowLoadImages::RequestStop()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool TResultShowLoadImages::takeQueued(TThumbnailJob& job)
{
    const std::lock_guard lock(mutex_);
    for (auto entry = queued_.rbegin(); entry != queued_.rend(); ++entry) {
        // The scan starts at the newest end and skips served rows, so a queued job is taken only
        // once.
        if (!served_[static_cast<std::size_t>(entry->Row)]) {
            job = *entry;
            return true;
        }
    }
    return false;
}

bool TResultShowLoadImages::pause()
{
    std::unique_lock lock(mutex_);
    // wait_for returns true once the stop flag is seen, either at the start or during the 100 ms.
    // The notify in RequestStop ends the wait early.
    return !wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
}

void TResultShowLoadImages::make(const TThumbnailJob& job)
{
    // The row is marked served before rendering, so a row that fails is not tried again.
    served_[static_cast<std::size_t>(job.Row)] = true;
    QImage image;
    int pictureWidth = 0, pictureHeight = 0;
    try {
        // The canvas rows are packed RGB at three bytes per pixel. copy gives the image its own
        // pixels, detached from the canvas buffer.
        if (const auto canvas = readers_.RenderPicture(job.Path, 80, 60, true)) {
            // Only the part the picture covers: the white fill would show as a frame.
            image = QImage(canvas->Rgb.data(), canvas->Width, canvas->Height, canvas->Width * 3, QImage::Format_RGB888)
                        .copy(0, 0, canvas->DrawnWidth, canvas->DrawnHeight);
            pictureWidth = canvas->PictureWidth;
            pictureHeight = canvas->PictureHeight;
        }
    } catch (const std::exception&) {
        // An unreadable picture simply gets no thumbnail.
    }
    {
        const std::lock_guard lock(mutex_);
        // After a stop nothing is emitted, not even a finished thumbnail.
        if (stop_)
            return;
    }
    Q_EMIT thumbnailMade(generation_, job.Row, image, pictureWidth, pictureHeight);
}

void TResultShowLoadImages::run()
{
    // Draining the queue before each list job lets recently painted rows go ahead of the rest of
    // the list.
    for (const TThumbnailJob& listJob : listJobs_) {
        TThumbnailJob queued;
        while (takeQueued(queued)) {
            make(queued);
            if (!pause())
                return;
        }
        if (!served_[static_cast<std::size_t>(listJob.Row)])
            make(listJob);
        if (!pause())
            return;
    }
}

} // namespace ts::gui
