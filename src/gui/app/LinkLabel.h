#pragma once
// An underlined label that acts like a button: the option and network-drive links.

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
};

} // namespace ts::gui
