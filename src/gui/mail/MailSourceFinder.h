#pragma once
// The local mail folders of the usual mail programs on this computer: Thunderbird
// profiles' local folders (mbox), Evolution's and KMail's local mail, ~/Maildir
// and ~/mail. Only places that exist are named.

#include <QString>
#include <QStringList>

#include <vector>

namespace ts::gui {

struct TFoundMailFolder {
    QString Program; // who keeps it there, shown beside the path
    QString Path;
};

// home: the folder to look in ($HOME for the program, a fixture for the tests).
std::vector<TFoundMailFolder> FindMailFolders(const QString& home);

} // namespace ts::gui
