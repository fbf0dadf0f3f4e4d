// Thumbnails of the result list: the queue of painted rows and the loader.

#include "GuiTestSupport.h"

#include "results/ResultsPage.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ts;
using namespace ts::gui;

// Test class for thumbnails; it takes NewList, OpenPage, list_, rows_, page_ and texts_ from the
// fixture, and keeps its own folder of picture files.
class ResultViewThumbnailTest : public QObject, private test::TResultsPageFixture {
    Q_OBJECT
private:
    // Temporary folder for the whole run: red.png is written into it once, and each row of the
    // shape test overwrites shape.png in it.
    QTemporaryDir dir_;

    // The file rows, without the group lines of the view.
    QAbstractItemModel* model() const { return &page_->Model(); }
    // Reads ThumbnailRole from column 4 of a file row; the test treats a null QImage as "no
    // thumbnail yet".
    QImage thumbnail(int row) const { return model()->index(row, 4).data(TResultModel::ThumbnailRole).value<QImage>(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A 160 x 120 picture, so a thumbnail that fits 80 x 60 is exactly half its size.
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir_.filePath(QStringLiteral("red.png"))));
    }
    void init()
    {
        NewList();
        const std::string folder = dir_.path().toStdString() + "/";
        // Three rows: a readable picture, a picture name with no file behind it, and a text file,
        // all in group 0 of method 1, in rows_ order 0, 1, 2.
        for (const char* name : {"red.png", "missing.png", "notes.txt"}) {
            const std::int32_t index = list_->AddFile(folder, name, kNoArchiveLink, 100);
            (*list_)[index].Viewed.SetGroup(1, 0);
            rows_.push_back(index);
        }
        OpenPage();
    }
    void cleanup() { page_.reset(); }

    void queueHoldsLimitPlusOneNewestLast()
    {
        TThumbnailQueue queue;
        // Limit 1080 / 60 = 18; pushing 0..99 keeps limit + 1 = 19 rows, dropping the oldest, so
        // front is 99 - 18 = 81 and back is 99.
        queue.SetLimit(1080 / 60);
        for (int row = 0; row < 100; ++row)
            QVERIFY(queue.Push(row));
        QCOMPARE(queue.Rows().size(), std::size_t(19));
        QCOMPARE(queue.Rows().front(), 81);
        QCOMPARE(queue.Rows().back(), 99);
        // 90 is already held: Push returns false and the newest row stays 99.
        QVERIFY(!queue.Push(90));
        QCOMPARE(queue.Rows().back(), 99);
    }

    void loaderMakesThumbnails()
    {
        page_->ShowMethod(1, rows_);
        QCOMPARE(model()->index(0, 4).data(TResultModel::RowKindRole).toInt(), int(TRowKind::Picture));
        QCOMPARE(model()->index(2, 4).data(TResultModel::RowKindRole).toInt(), int(TRowKind::Plain));
        QTRY_VERIFY(!thumbnail(0).isNull());
        // 160 x 120 halves to 80 x 60, while PictureSizeRole still reports the picture's own size.
        QCOMPARE(thumbnail(0).size(), QSize(80, 60));
        QCOMPARE(model()->index(0, 4).data(TResultModel::PictureSizeRole).toSize(), QSize(160, 120));
        // The unreadable picture is given up, not retried; the text file never gets one.
        QTest::qWait(400);
        QVERIFY(thumbnail(1).isNull());
        QVERIFY(thumbnail(2).isNull());
    }

    // A thumbnail is the picture scaled to fit 80 x 60 and nothing else: no fill
    // around a picture of another shape shows as a frame.
    void thumbnailIsThePictureAlone_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumbnail");
        // A small picture is not enlarged; wide 1600 x 600 scales by 80/1600 to 80 x 30; tall 600
        // x 1600 scales by 60/1600 to 22.5 x 60, expected as 22.
        QTest::newRow("small: own size") << QSize(40, 30) << QSize(40, 30);
        QTest::newRow("wide") << QSize(1600, 600) << QSize(80, 30);
        QTest::newRow("tall") << QSize(600, 1600) << QSize(22, 60);
        QTest::newRow("same shape") << QSize(160, 120) << QSize(80, 60);
    }
    void thumbnailIsThePictureAlone()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, thumbnail);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(dir_.filePath(QStringLiteral("shape.png"))));
        // A fresh list and page per data row, so the one file is row 0 and no earlier thumbnail
        // remains.
        NewList();
        const std::int32_t index = list_->AddFile(dir_.path().toStdString() + "/", "shape.png", kNoArchiveLink, 100);
        (*list_)[index].Viewed.SetGroup(1, 0);
        page_ = std::make_unique<TResultsPage>(*list_, *texts_);
        page_->ShowMethod(1, {index});
        QTRY_VERIFY(!this->thumbnail(0).isNull());
        QCOMPARE(this->thumbnail(0).size(), thumbnail);
        // The bottom-right pixel of the thumbnail must be the picture's colour, not a fill colour.
        QCOMPARE(this->thumbnail(0).pixelColor(thumbnail.width() - 1, thumbnail.height() - 1), QColor(Qt::darkGreen));
    }

    void nothingArrivesAfterAStop()
    {
        page_->ShowMethod(1, rows_);
        page_->StopThumbnails();
        // 500 ms of waiting after the stop, long enough for a running loader to deliver.
        QTest::qWait(500);
        QVERIFY(thumbnail(0).isNull());
        // A refill starts a fresh loader.
        page_->ClearResult();
        page_->ShowMethod(1, rows_);
        QTRY_VERIFY(!thumbnail(0).isNull());
    }

    void removedPictureGetsNone()
    {
        (*list_)[rows_[0]].Removed = true;
        page_->ShowMethod(1, rows_);
        QCOMPARE(model()->index(0, 4).data(TResultModel::RowKindRole).toInt(), int(TRowKind::Plain));
        QTest::qWait(400);
        QVERIFY(thumbnail(0).isNull());
    }
};

QTEST_MAIN(ResultViewThumbnailTest)
#include "ResultViewThumbnailTest.moc"
