/*
 * Looks in fixed places under a given home folder for the local mail folders of common mail
 * programs and returns each existing one with a program label. The three Thunderbird roots come
 * first, each yielding one entry per profile that has local folders, then Evolution, KMail,
 * Maildir and mail, in that order.
 */
#include "mail/MailSourceFinder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ts::gui {

namespace {

// A profile's local folders, for every profile profiles.ini names and every folder
// that looks like one (a profile moved by hand is often missing from the list).
void AddThunderbird(const QString& root, std::vector<TFoundMailFolder>& found)
{
    QDir dir(root);
    if (!dir.exists())
        return;
    QStringList profiles;
    // A missing profiles.ini gives no groups, leaving only the scan of subfolders below.
    QSettings ini(dir.filePath(QStringLiteral("profiles.ini")), QSettings::IniFormat);
    for (const QString& group : ini.childGroups()) {
        if (!group.startsWith(QLatin1String("Profile")))
            continue;
        const QString path = ini.value(group + QStringLiteral("/Path")).toString();
        // IsRelative defaults to 1, so Path=abc.default alone becomes root/abc.default; cleanPath
        // gives the form the duplicate check below compares.
        const bool relative = ini.value(group + QStringLiteral("/IsRelative"), 1).toInt() != 0;
        profiles << QDir::cleanPath(relative ? dir.filePath(path) : path);
    }
    // Every subfolder, in name order, is a candidate too unless profiles.ini already listed it.
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!profiles.contains(QDir::cleanPath(dir.filePath(entry))))
            profiles << QDir::cleanPath(dir.filePath(entry));
    for (const QString& profile : profiles) {
        const QString local = profile + QStringLiteral("/Mail/Local Folders");
        // Only profiles with a Mail/Local Folders folder are reported.
        if (QFileInfo(local).isDir())
            found.push_back({QStringLiteral("Thunderbird"), local});
    }
}

void AddIfFolder(const QString& program, const QString& path, std::vector<TFoundMailFolder>& found)
{
    // Nothing is added for a missing path or a plain file.
    if (QFileInfo(path).isDir())
        found.push_back({program, QDir::cleanPath(path)});
}

} // namespace

std::vector<TFoundMailFolder> FindMailFolders(const QString& home)
{
    std::vector<TFoundMailFolder> found;
    const QDir dir(home);
    AddThunderbird(dir.filePath(QStringLiteral(".thunderbird")), found);
    AddThunderbird(dir.filePath(QStringLiteral("snap/thunderbird/common/.thunderbird")), found);
    AddThunderbird(dir.filePath(QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird")), found);
    AddIfFolder(QStringLiteral("Evolution"), dir.filePath(QStringLiteral(".local/share/evolution/mail/local")), found);
    AddIfFolder(QStringLiteral("KMail"), dir.filePath(QStringLiteral(".local/share/local-mail")), found);
    AddIfFolder(QStringLiteral("Maildir"), dir.filePath(QStringLiteral("Maildir")), found);
    AddIfFolder(QStringLiteral("mail"), dir.filePath(QStringLiteral("mail")), found);
    return found;
}

} // namespace ts::gui
