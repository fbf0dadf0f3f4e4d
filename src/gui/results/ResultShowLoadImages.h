#pragma once
// Thumbnails of picture rows, made in the background: rows painted lately first
// (newest first), then every picture row in list order, one every 100 ms at most.

#include <QImage>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ts { class TMediaReaders; }

namespace ts::gui {

struct TThumbnailJob {
    int Row = 0;
    std::string Path;
};

// Rows painted recently that still lack a thumbnail; main thread only. Holds at
// most limit + 1 rows, newest last.
class TThumbnailQueue {
public:
    void SetLimit(int limit) { limit_ = limit; }
    int Limit() const { return limit_; }
    // False when the row is queued already.
    bool Push(int row);
    void Clear() { rows_.clear(); }
    const std::vector<int>& Rows() const { return rows_; }

private:
    int limit_ = 0;
    std::vector<int> rows_;
};

class TResultShowLoadImages : public QThread {
    Q_OBJECT
public:
    // listJobs: every picture row still without a thumbnail, in list order.
    TResultShowLoadImages(TMediaReaders& readers, quint64 generation, int rowCount, std::vector<TThumbnailJob> listJobs,
                          QObject* parent = nullptr);

    quint64 Generation() const { return generation_; }
    // The queued rows, newest last, as the main thread sees them now.
    void PublishQueue(std::vector<TThumbnailJob> queued);
    // Cooperative: ends the pause at once; nothing made afterwards is handed over.
    void RequestStop();

Q_SIGNALS:
    // A null image when the picture cannot be read.
    void thumbnailMade(quint64 generation, int row, const QImage& image, int pictureWidth, int pictureHeight);

protected:
    void run() override;

private:
    bool takeQueued(TThumbnailJob& job);
    void make(const TThumbnailJob& job);
    bool pause(); // false when a stop was asked

    TMediaReaders& readers_;
    const quint64 generation_;
    std::vector<TThumbnailJob> listJobs_;
    std::vector<bool> served_; // worker thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<TThumbnailJob> queued_;
};

} // namespace ts::gui
