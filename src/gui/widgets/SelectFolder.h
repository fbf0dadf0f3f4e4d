#pragma once
// The system's folder browse dialog.

#include <QString>

class QWidget;

namespace ts::gui {

// Opens the browse dialog at lastBrowsedFolder when that folder exists. Returns the picked
// folder with a trailing "/" and remembers it in lastBrowsedFolder, or "" on cancel.
QString SelectFolder(QWidget* parent, QString& lastBrowsedFolder);

} // namespace ts::gui
