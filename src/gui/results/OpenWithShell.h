#pragma once

#include <QString>

namespace ts::gui {

// Opens the file with the program the desktop associates with it; a failure is
// reported with failureText (its "%s" is the path).
void OpenWithShell(const QString& path, const QString& failureText);

} // namespace ts::gui
