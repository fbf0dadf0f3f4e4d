#pragma once
// The side pane of the results page: the selected picture scaled to fit, or the
// start of the selected text file; a short note for anything else.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace ts { class TMediaReaders; }

namespace ts::gui {

class TResultPreview : public QWidget {
    Q_OBJECT
public:
    explicit TResultPreview(QWidget* parent = nullptr);

    // A file that is neither picture nor text, or one that cannot be read, shows the
    // note; an empty path shows nothing.
    void ShowFile(const QString& path, bool picture);
    void SetNote(const QString& note);
    bool ShowsPicture() const;
    bool ShowsText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage loadPicture(const QString& path) const;
    void showPicture();

    QStackedWidget* stack_;
    QLabel* note_;
    QLabel* picture_;
    QPlainTextEdit* text_;
    QImage image_;
    QString noteText_;
};

} // namespace ts::gui
