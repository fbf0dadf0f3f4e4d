#pragma once
// The program's settings: named values in one QSettings store of the user
// (organisation "Quillbrook", application "Twin Sifter 3.8"). Every call opens
// the store, does its one operation and closes it again.

#include <QString>
#include <QStringList>

namespace ts {

QString ReadStringValue(const QString& name, const QString& defaultValue);
void WriteStringValue(const QString& name, const QString& value);
int ReadIntegerValue(const QString& name, int defaultValue);
void WriteIntegerValue(const QString& name, int value);
bool ReadBoolValue(const QString& name, bool defaultValue);
void WriteBoolValue(const QString& name, bool value);

// The drop-down history stored under name + "_count" and name + "_item" + i.
// At most 20 entries are loaded, the newest first.
QStringList LoadHistory(const QString& name);
// Stores the shown list and the new text (when it is not empty and not already
// listed without regard to case).
void SaveHistory(const QString& name, const QStringList& shownList, const QString& text);

} // namespace ts
