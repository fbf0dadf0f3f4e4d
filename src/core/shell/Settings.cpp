#include "shell/Settings.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <optional>

namespace ts {

namespace {

constexpr int MaxHistory = 20;

QSettings OpenStore()
{
    return QSettings(QStringLiteral("Quillbrook"), QStringLiteral("Twin Sifter 3.8"));
}

// A value the user edited into something else reads as the default rather than
// failing the caller: settings are never worth a lost start.
QString ReadString(const QSettings& store, const QString& name, const QString& defaultValue)
{
    QVariant value = store.value(name);
    if (!value.isValid() || !value.convert(QMetaType::fromType<QString>()))
        return defaultValue;
    return value.toString();
}

std::optional<int> ReadInteger(const QSettings& store, const QString& name)
{
    const QVariant value = store.value(name);
    // QVariant::toInt reports success for text past the 32-bit range and wraps
    // it, so read wide and check the range here.
    bool ok = false;
    const qlonglong wide = value.toLongLong(&ok);
    if (!value.isValid() || !ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(wide);
}

} // namespace

QString ReadStringValue(const QString& name, const QString& defaultValue)
{
    return ReadString(OpenStore(), name, defaultValue);
}

void WriteStringValue(const QString& name, const QString& value)
{
    OpenStore().setValue(name, value);
}

int ReadIntegerValue(const QString& name, int defaultValue)
{
    return ReadInteger(OpenStore(), name).value_or(defaultValue);
}

void WriteIntegerValue(const QString& name, int value)
{
    OpenStore().setValue(name, value);
}

bool ReadBoolValue(const QString& name, bool defaultValue)
{
    // Any non-zero number counts as set, not only the 1 this program writes.
    const std::optional<int> stored = ReadInteger(OpenStore(), name);
    return stored ? *stored != 0 : defaultValue;
}

void WriteBoolValue(const QString& name, bool value)
{
    OpenStore().setValue(name, value ? 1 : 0);
}

QStringList LoadHistory(const QString& name)
{
    const QSettings store = OpenStore();
    const int count = std::clamp(ReadInteger(store, name + QStringLiteral("_count")).value_or(0), 0, MaxHistory);
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(ReadString(store, name + QStringLiteral("_item") + QString::number(i), QString()));
    return result;
}

void SaveHistory(const QString& name, const QStringList& shownList, const QString& text)
{
    const QString newText = text.trimmed();
    if (newText.isEmpty())
        return;
    QStringList entries{newText};
    for (const QString& shown : shownList) {
        const QString entry = shown.trimmed();
        if (entry.compare(newText, Qt::CaseInsensitive) == 0)
            return;
        // Blank entries only waste one of the twenty places.
        if (!entry.isEmpty() && entries.size() < MaxHistory)
            entries.append(entry);
    }
    // The newest text goes first, so the bound drops the oldest shown entry.
    QSettings store = OpenStore();
    store.setValue(name + QStringLiteral("_count"), static_cast<int>(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        store.setValue(name + QStringLiteral("_item") + QString::number(i), entries[i]);
}

} // namespace ts
