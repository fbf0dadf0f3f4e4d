/*
 * Keeps the last search's choices in the settings as string values. Box ticks become one string of
 * '1' and '0' in box order, and folders become lines joined by line breaks. On loading, characters
 * are matched to boxes by position, and any folder that is no longer a directory is left out.
 */
#include "app/SearchChoices.h"

#include "shell/Settings.h"

#include <QCheckBox>
#include <QFileInfo>

namespace ts::gui {

void StoreTicks(const QString& setting, std::span<QCheckBox* const> boxes)
{
    QString ticks;
    for (const QCheckBox* box : boxes)
        ticks += box->isChecked() ? u'1' : u'0';
    WriteStringValue(setting, ticks);
}

void LoadTicks(const QString& setting, std::span<QCheckBox* const> boxes)
{
    const QString ticks = ReadStringValue(setting, QString());
    // Only positions present in both the text and the span are set: with three boxes and "10", the
    // first is ticked, the second unticked and the third left as it was.
    for (std::size_t i = 0; i < boxes.size() && i < static_cast<std::size_t>(ticks.size()); ++i)
        boxes[i]->setChecked(ticks[static_cast<qsizetype>(i)] == u'1');
}

void StoreFolders(const QString& setting, const std::vector<std::string>& folders)
{
    QStringList lines;
    for (const std::string& folder : folders)
        if (folder.find('\n') == std::string::npos)
            lines << QString::fromStdString(folder);
    WriteStringValue(setting, lines.join(u'\n'));
}

QStringList LoadFolders(const QString& setting)
{
    QStringList folders;
    for (const QString& folder : ReadStringValue(setting, QString()).split(u'\n', Qt::SkipEmptyParts))
        if (QFileInfo(folder).isDir())
            folders << folder;
    return folders;
}

} // namespace ts::gui
