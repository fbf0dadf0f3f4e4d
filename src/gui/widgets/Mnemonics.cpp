/*
 * Gives buttons and buddied labels Alt keys in list order. Any existing marks are stripped first,
 * then the first letter or digit that no earlier control took gets the '&'. TextOf and SetTextOf
 * limit the work to these two widget kinds, and the set of taken keys lasts for one call only.
 */
#include "widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSet>

namespace ts::gui {

namespace {

// Empty for other widgets and for labels without a buddy; AssignMnemonics skips both.
QString TextOf(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control); label && label->buddy())
        return label->text();
    return {};
}

void SetTextOf(QWidget* control, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

} // namespace

QString WithoutMnemonic(const QString& text)
{
    QString plain;
    // Each '&' is dropped and the character after it kept as it is: "&&x" gives "&x" and "S&ave"
    // gives "Save"; a '&' at the very end stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

void AssignMnemonics(const QList<QWidget*>& controls)
{
    QSet<QChar> taken;
    for (QWidget* control : controls) {
        const QString text = TextOf(control);
        if (text.isEmpty())
            continue;
        QString plain = WithoutMnemonic(text);
        // A literal "&" stays doubled; the key goes before the first free letter.
        QString marked;
        bool placed = false;
        for (const QChar c : plain) {
            // Keys are held in lower case, so 'S' and 's' are one key. Example with 's' already
            // taken: "Save" becomes "S&ave".
            if (!placed && c.isLetterOrNumber() && !taken.contains(c.toLower())) {
                taken.insert(c.toLower());
                marked += u'&';
                placed = true;
            }
            marked += c;
            // A literal '&' is written doubled so Qt shows it instead of reading it as a mark.
            if (c == u'&')
                marked += u'&';
        }
        // Writes only on a change, so a control that already carries exactly this mark is left
        // alone.
        if (marked != text)
            SetTextOf(control, marked);
    }
}

} // namespace ts::gui
