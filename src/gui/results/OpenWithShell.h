#pragma once

#include <QString>

namespace ts::gui {

// Opens the file with the program the desktop associates with it; a failure is reported.
void OpenWithShell(const QString& path);

} // namespace ts::gui
