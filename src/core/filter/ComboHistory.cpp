/*
 * Stores a mask box's history in the settings as a count plus numbered items, and lists them
 * newest first.
 */
#include "filter/ComboHistory.h"

#include "shell/Settings.h"

#include <algorithm>

namespace ts {

namespace {

QString CountValue(const QString& name)
{
    return name + QStringLiteral("_count");
}

QString ItemValue(const QString& name, int index)
{
    return name + QStringLiteral("_item") + QString::number(index);
}

} // namespace

QStringList ReadComboHistory(const QString& name)
{
    const int count = std::min(ReadIntegerValue(CountValue(name), 0), kMaxComboHistory);
    QStringList shown;
    for (int i = 0; i < count; ++i)
        shown.prepend(ReadStringValue(ItemValue(name, i), QString()));
    return shown;
}

void WriteComboHistory(const QString& name, const QStringList& shownList, const QString& text)
{
    const QString newText = text.trimmed();
    if (newText.isEmpty() || shownList.contains(newText, Qt::CaseInsensitive))
        return;
    // At most 19 entries are kept, so the count is at most 20. From a full list of 20, the last
    // shown entry is dropped and the new text becomes item 19, which is read back first.
    const QStringList kept = shownList.mid(0, kMaxComboHistory - 1);
    WriteIntegerValue(CountValue(name), static_cast<int>(kept.size()) + 1);
    for (int i = 0; i < kept.size(); ++i)
        WriteStringValue(ItemValue(name, i), kept[i].trimmed());
    WriteStringValue(ItemValue(name, static_cast<int>(kept.size())), newText);
}

} // namespace ts
