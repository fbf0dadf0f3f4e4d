#pragma once
// What the user chose for the last file search, kept in the settings for the next
// start: the ticks of the method boxes and of the archive box, and the folders ticked
// in the tree.

#include <QString>
#include <QStringList>

#include <span>
#include <string>
#include <vector>

class QCheckBox;

namespace ts::gui {

// The boxes' ticks as one text of "1" and "0", a character a box.
void StoreTicks(const QString& setting, std::span<QCheckBox* const> boxes);
// A box without its character in the stored text keeps its tick.
void LoadTicks(const QString& setting, std::span<QCheckBox* const> boxes);

// One folder a line; a folder whose name holds a line break is not kept.
void StoreFolders(const QString& setting, const std::vector<std::string>& folders);
// The kept folders that still exist.
QStringList LoadFolders(const QString& setting);

} // namespace ts::gui
