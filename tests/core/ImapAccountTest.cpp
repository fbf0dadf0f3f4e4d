/*
 * Checks how an IMAP address string becomes a TImapAccount and back, and how the account's
 * password is kept in a keyring. ParseImapAddress takes the address and a flag asking for a plain
 * connection, and ImapAddress writes the account back in one canonical form. Unusable addresses
 * must throw std::invalid_argument. The password functions are tried against a fake secret store
 * that can also be built without a keyring.
 */
#include "mail/ImapAccount.h"

#include "fixtures/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ts {
namespace {

TEST(ImapAccountTest, ReadsTheAddressAndTheWayToSecureIt)
{
    // Each case holds the fields the parser should yield and the form written back, which always
    // carries an explicit port.
    struct TCase {
        const char* Address;
        bool Plain;
        const char* User;
        const char* Host;
        int Port;
        EImapSecurity Security;
        const char* Written;
    };
    // With no port given, imaps gets 993 and imap gets 143. imap means StartTls unless Plain is
    // true, and then it means Plain. A percent-encoded @ in the user is decoded. A raw @ in the
    // user is kept, since only the last @ separates the host, and it is written back as %40. An
    // IPv6 host loses its brackets when parsed and gets them back when written. A trailing slash
    // is dropped.
    const std::vector<TCase> cases = {
        {"imaps://ann@mail.example.com", false, "ann", "mail.example.com", 993, EImapSecurity::Tls,
         "imaps://ann@mail.example.com:993"},
        {"imaps://ann@mail.example.com:1993/", false, "ann", "mail.example.com", 1993, EImapSecurity::Tls,
         "imaps://ann@mail.example.com:1993"},
        {"imap://ann@127.0.0.1", false, "ann", "127.0.0.1", 143, EImapSecurity::StartTls, "imap://ann@127.0.0.1:143"},
        {"imap://ann@127.0.0.1:1143", true, "ann", "127.0.0.1", 1143, EImapSecurity::Plain,
         "imap://ann@127.0.0.1:1143"},
        {"imaps://ann%40example.com@[::1]:993", false, "ann@example.com", "::1", 993, EImapSecurity::Tls,
         "imaps://ann%40example.com@[::1]:993"},
        {"imaps://ann@example.com@mail.example.com", false, "ann@example.com", "mail.example.com", 993,
         EImapSecurity::Tls, "imaps://ann%40example.com@mail.example.com:993"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Address);
        const TImapAccount account = ParseImapAddress(c.Address, c.Plain);
        EXPECT_EQ(account.User, c.User);
        EXPECT_EQ(account.Host, c.Host);
        EXPECT_EQ(account.Port, c.Port);
        EXPECT_EQ(account.Security, c.Security);
        EXPECT_TRUE(account.AcceptedCertificate.empty()) << "only the system's authorities unless asked";
        EXPECT_EQ(ImapAddress(account), c.Written);
    }
}

TEST(ImapAccountTest, RefusesAddressesItCannotUse)
{
    struct TCase {
        const char* Address;
        bool Plain;
    };
    // Each address lacks something usable: Plain asked for on imaps, a scheme other than imap or
    // imaps, no scheme, no user, no host, port 0, a port above 65535, or digits followed by junk.
    const std::vector<TCase> cases = {
        {"imaps://ann@mail.example.com", true}, // plain would be a lie
        {"pop3://ann@mail.example.com", false},
        {"mail.example.com", false},
        {"imaps://mail.example.com", false},
        {"imaps://ann@", false},
        {"imaps://ann@mail.example.com:0", false},
        {"imaps://ann@mail.example.com:70000", false},
        {"imaps://ann@mail.example.com:99x", false},
    };
    for (const TCase& c : cases)
        EXPECT_THROW(ParseImapAddress(c.Address, c.Plain), std::invalid_argument) << c.Address;
}

TEST(ImapAccountTest, ThePasswordIsKeptInTheKeyringByAccount)
{
    test::FakeSecretStore keyring;
    const TImapAccount ann = ParseImapAddress("imaps://ann@mail.example.com");
    const TImapAccount bob = ParseImapAddress("imaps://bob@mail.example.com");
    QString password;
    // A read before any store reports Missing, and the password argument is only compared after a
    // Found read.
    EXPECT_EQ(ReadImapPassword(keyring, ann, password), ESecretRead::Missing);
    ASSERT_TRUE(StoreImapPassword(keyring, ann, "s3cret"));
    EXPECT_EQ(ReadImapPassword(keyring, ann, password), ESecretRead::Found);
    EXPECT_EQ(password, "s3cret");
    // The password is keyed by account, so a second user on the same host still reads Missing
    // after the first user's password was stored.
    EXPECT_EQ(ReadImapPassword(keyring, bob, password), ESecretRead::Missing);

    test::FakeSecretStore noKeyring(false);
    EXPECT_FALSE(StoreImapPassword(noKeyring, ann, "s3cret"));
    // Without a keyring the store returns false, and a read reports NoKeyring rather than Missing,
    // so a caller can tell the two apart.
    EXPECT_EQ(ReadImapPassword(noKeyring, ann, password), ESecretRead::NoKeyring);
}

} // namespace
} // namespace ts
