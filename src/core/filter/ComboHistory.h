#pragma once
// The histories of the filter dialog's mask boxes, stored under name + "_count" and
// name + "_item" + i. Unlike LoadHistory/SaveHistory, the shown list is the stored
// entries in reverse order and a save writes the shown list, then the new text.

#include <QString>
#include <QStringList>

namespace ts {

constexpr int kMaxComboHistory = 20;

// The entries as the box lists them: the last stored first, at most 20 read.
QStringList ReadComboHistory(const QString& name);
// Stores the shown list followed by the new text, unless the text is blank or already
// listed without regard to case. A full list gives up its last entry, so that the new
// text is within the 20 entries read back.
void WriteComboHistory(const QString& name, const QStringList& shownList, const QString& text);

} // namespace ts
