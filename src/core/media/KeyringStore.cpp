#include "media/KeyringStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace ts {

namespace {

const QString kService = QStringLiteral("Twin Sifter");
// A keyring that asks the user to unlock it may take a while; one that hangs must not hang us.
constexpr int kTimeoutMs = 60000;

struct TJobResult {
    bool Finished = false;
    QKeychain::Error Error = QKeychain::OtherError;
    QString Text;
};

// Runs the job to its end in a local event loop. The job deletes itself, also
// when it ends only after we gave up waiting.
TJobResult Run(QKeychain::Job* job, bool reading)
{
    const auto result = std::make_shared<TJobResult>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, reading, &loop](QKeychain::Job* done) {
        result->Finished = true;
        result->Error = done->error();
        if (reading)
            result->Text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!result->Finished)
        loop.exec();
    return *result;
}

bool CanAsk()
{
    return QCoreApplication::instance() != nullptr;
}

} // namespace

ESecretRead TKeyringStore::Read(const QString& name, QString& value)
{
    const std::lock_guard lock(mutex_);
    if (noKeyring_ || !CanAsk())
        return ESecretRead::NoKeyring;
    auto known = known_.find(name);
    if (known == known_.end()) {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(name);
        const TJobResult result = Run(job, true);
        if (!result.Finished || (result.Error != QKeychain::NoError && result.Error != QKeychain::EntryNotFound)) {
            noKeyring_ = true;
            return ESecretRead::NoKeyring;
        }
        const ESecretRead state = result.Error == QKeychain::NoError ? ESecretRead::Found : ESecretRead::Missing;
        known = known_.emplace(name, std::make_pair(state, result.Text)).first;
    }
    value = known->second.second;
    return known->second.first;
}

bool TKeyringStore::Write(const QString& name, const QString& value)
{
    const std::lock_guard lock(mutex_);
    if (noKeyring_ || !CanAsk())
        return false;
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(name);
    job->setTextData(value);
    const TJobResult result = Run(job, false);
    if (!result.Finished || result.Error != QKeychain::NoError)
        return false;
    known_[name] = {ESecretRead::Found, value};
    return true;
}

} // namespace ts
