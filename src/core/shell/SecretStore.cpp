/*
 * Reads a secret setting: the default without a keyring; a non-default value from the settings
 * file moves into the keyring, the file reset; else the keyring's value.
 */
#include "shell/SecretStore.h"

#include "shell/Settings.h"

namespace ts {

QString ReadSecretValue(TSecretStore& store, const QString& name, const QString& defaultValue)
{
    QString kept;
    const ESecretRead state = store.Read(name, kept);
    if (state == ESecretRead::NoKeyring)
        return defaultValue;
    const QString inFile = ReadStringValue(name, defaultValue);
    if (inFile != defaultValue && store.Write(name, inFile)) {
        WriteStringValue(name, defaultValue);
        return inFile;
    }
    return state == ESecretRead::Found ? kept : defaultValue;
}

} // namespace ts
