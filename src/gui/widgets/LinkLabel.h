#pragma once
// An underlined label that acts like a button: the option and network-drive links.
// One Tab stop that shows its focus; Space or Enter follows the link, as a click does.

#include <QLabel>

namespace ts::gui {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const char* name, QWidget* parent = nullptr);
    // The caption, shown as a link (and escaped: language texts are plain text).
    void SetLinkText(const QString& text);

Q_SIGNALS:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ts::gui
