#pragma once
// The system keyring (Secret Service or KWallet, through QtKeychain) as the store of
// secret settings. Asks the keyring once per name and process; when no keyring
// answers, or there is no Qt application to run the request, it reports NoKeyring
// from then on.

#include "shell/SecretStore.h"

#include <map>
#include <mutex>
#include <utility>

namespace ts {

class TKeyringStore final : public TSecretStore {
public:
    ESecretRead Read(const QString& name, QString& value) override;
    bool Write(const QString& name, const QString& value) override;

private:
    std::mutex mutex_;
    bool noKeyring_ = false;
    std::map<QString, std::pair<ESecretRead, QString>> known_;
};

} // namespace ts
