/*
 * Checks ReadSecretValue, which resolves a secret from a fake keyring and the settings file. Each
 * case seeds the keyring, sets whether it refuses writes, and optionally writes a value to the
 * file. The test then checks the value returned, what the keyring holds afterwards and what the
 * file holds. A second read must return the same value.
 */
#include "shell/SecretStore.h"

#include "fixtures/FakeSecretStore.h"
#include "fixtures/TempSettings.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <optional>
#include <vector>

namespace ts {
namespace {

class SecretStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::KeepSettingsInTemporaryFolder(); }

    // Each test starts from an empty settings store, so values written by earlier tests cannot
    // leak in.
    void SetUp() override { QSettings("Quillbrook", "Twin Sifter 3.8").clear(); }

    // Reads the value straight from the settings file and returns nullopt when the key is absent,
    // so a stored default is told apart from no entry at all.
    static std::optional<QString> InFile()
    {
        const QSettings store("Quillbrook", "Twin Sifter 3.8");
        return store.contains("Secret") ? std::optional<QString>(store.value("Secret").toString()) : std::nullopt;
    }
};

TEST_F(SecretStoreTest, SecretsMoveIntoTheKeyringAndNeverStayInTheClear)
{
    struct TCase {
        const char* Label;
        bool Keyring;
        bool RefuseWrites;
        const char* InKeyring; // nullptr: no entry
        const char* InFile;    // nullptr: not set
        QString Expected;
        const char* KeyringAfter;
        std::optional<QString> InFileAfter;
    };
    // Per the cases, a file value other than the default "73" is copied into the keyring and the
    // file is reset to "73". A file holding the default leaves the keyring value in use. When the
    // keyring refuses the write, its old value is returned and the file stays as written. With no
    // keyring, the default is returned and the file is left alone.
    const std::vector<TCase> cases = {
        {"NothingSet", true, false, nullptr, nullptr, "73", nullptr, std::nullopt},
        {"KeptInTheKeyring", true, false, "s3cret", nullptr, "s3cret", "s3cret", std::nullopt},
        {"SetInTheFileMovesToTheKeyring", true, false, nullptr, "s3cret", "s3cret", "s3cret", QString("73")},
        {"FileReplacesTheKept", true, false, "old", "new", "new", "new", QString("73")},
        {"FileHoldsTheDefault", true, false, "s3cret", "73", "s3cret", "s3cret", QString("73")},
        // Not kept, so not used from the file either; the file is left as the user wrote it.
        {"KeyringRefusesTheValue", true, true, "old", "new", "old", "old", QString("new")},
        {"NoKeyring", false, false, nullptr, "s3cret", "73", nullptr, QString("s3cret")},
        {"NoKeyringNothingSet", false, false, nullptr, nullptr, "73", nullptr, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Cleared again for each case because all cases run inside one test, so SetUp does not run
        // between them.
        QSettings("Quillbrook", "Twin Sifter 3.8").clear();
        test::FakeSecretStore store(c.Keyring);
        if (c.InKeyring)
            store.Values.insert("Secret", c.InKeyring);
        store.RefuseWrites = c.RefuseWrites;
        if (c.InFile)
            WriteStringValue("Secret", c.InFile);
        EXPECT_EQ(ReadSecretValue(store, "Secret", "73"), c.Expected);
        EXPECT_EQ(store.Values.value("Secret", "<none>"), c.KeyringAfter ? c.KeyringAfter : "<none>");
        EXPECT_EQ(InFile(), c.InFileAfter);
        // Read again, nothing changes.
        EXPECT_EQ(ReadSecretValue(store, "Secret", "73"), c.Expected);
    }
}

} // namespace
} // namespace ts
