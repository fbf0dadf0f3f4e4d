#pragma once
// Settings that are secrets (the archive password) live in the system keyring, not
// in the clear in the settings file. The keyring sits behind this interface so that
// tests can use a store of their own.

#include <QString>

namespace ts {

enum class ESecretRead { Found, Missing, NoKeyring };

class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // NoKeyring when no keyring runs or it refuses us.
    virtual ESecretRead Read(const QString& name, QString& value) = 0;
    // False when the value could not be kept.
    virtual bool Write(const QString& name, const QString& value) = 0;
};

// The secret setting's value. A value the user put into the settings file moves
// into the keyring, and the file keeps only the built-in default. Without a
// keyring the built-in default counts: the secret is never kept, nor used, in the clear.
QString ReadSecretValue(TSecretStore& store, const QString& name, const QString& defaultValue);

} // namespace ts
