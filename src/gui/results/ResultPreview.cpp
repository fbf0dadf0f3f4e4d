/*
 * Shows one result file in a stack of three pages: a picture, the start of a text file, or a note.
 * ShowFile tries them in that order. Pictures load through Qt's reader or the program's own
 * renderer, at most 1024 pixels on a side. image_ keeps that loaded copy so each resize scales it
 * again to fit the pane.
 */
#include "results/ResultPreview.h"

#include "engine/MediaReaders.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

constexpr qint64 kTextPreviewBytes = 64 * 1024;
constexpr int kPictureSide = 1024; // enough for a side pane, small enough for a huge photo

} // namespace

TResultPreview::TResultPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPreview"));
    stack_ = new QStackedWidget(this);
    note_ = new QLabel(stack_);
    note_->setObjectName(QStringLiteral("lblPreviewNote"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    picture_ = new QLabel(stack_);
    picture_->setObjectName(QStringLiteral("imgPreview"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the picture follows the pane, not the reverse
    text_ = new QPlainTextEdit(stack_);
    text_->setObjectName(QStringLiteral("memPreview"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth); // a narrow pane still shows whole lines
    stack_->addWidget(note_);
    stack_->addWidget(picture_);
    stack_->addWidget(text_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

void TResultPreview::SetNote(const QString& note)
{
    noteText_ = note;
    // An empty label means nothing is chosen, so the note is only stored until the next ShowFile.
    if (!note_->text().isEmpty())
        note_->setText(note);
}

bool TResultPreview::ShowsPicture() const
{
    return stack_->currentWidget() == picture_;
}

bool TResultPreview::ShowsText() const
{
    return stack_->currentWidget() == text_;
}

QImage TResultPreview::loadPicture(const QString& path) const
{
    QImageReader reader(path);
    // Applies the orientation stored in the file.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kPictureSide || size.height() > kPictureSide))
        reader.setScaledSize(size.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull())
        return image;
    // Formats Qt has no reader for go through the program's own picture loader.
    try {
        const std::optional<TPictureCanvas> canvas = MediaReaders().RenderPicture(path.toStdString(), kPictureSide, kPictureSide, true);
        if (!canvas)
            return {};
        // Canvas rows are 3 bytes per pixel. copy keeps only the drawn part and gives the image
        // its own pixels, since the canvas buffer goes away when this scope ends.
        return QImage(canvas->Rgb.data(), canvas->Width, canvas->Height, canvas->Width * 3, QImage::Format_RGB888)
            .copy(0, 0, canvas->DrawnWidth, canvas->DrawnHeight);
    } catch (const std::exception&) {
        // Any renderer failure counts as no picture, so ShowFile falls back to text or the note.
        return {};
    }
}

void TResultPreview::ShowFile(const QString& path, bool picture)
{
    image_ = QImage();
    note_->setText(path.isEmpty() ? QString() : noteText_); // nothing chosen, nothing to say
    if (!path.isEmpty() && picture) {
        image_ = loadPicture(path);
        if (!image_.isNull()) {
            stack_->setCurrentWidget(picture_);
            showPicture();
            return;
        }
    }
    // Reached when the picture failed or was not asked for; only the first 64 KiB of the file is
    // read.
    if (!path.isEmpty() && QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            text_->setPlainText(QString::fromUtf8(file.read(kTextPreviewBytes)));
            stack_->setCurrentWidget(text_);
            return;
        }
    }
    // An empty path also lands here, with a blank note.
    stack_->setCurrentWidget(note_);
}

void TResultPreview::showPicture()
{
    const QSize room = picture_->size();
    // Only ever shrinks: a 1024 x 768 image in a 400 x 400 pane shows at 400 x 300, while a
    // smaller image keeps its own size.
    const QSize shown = image_.width() > room.width() || image_.height() > room.height()
                            ? image_.size().scaled(room, Qt::KeepAspectRatio)
                            : image_.size();
    picture_->setPixmap(QPixmap::fromImage(image_.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TResultPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Scaling starts from image_ every time, so repeated resizes never blur the picture further.
    if (ShowsPicture())
        showPicture();
}

} // namespace ts::gui
