// The IMAP server of the mail benchmark: a Dovecot started like the tests' one, with
// the user "bench" (password "bench") whose mailbox is a copy of MAILDIR. Prints
// "PORT CERTIFICATE" (IMAP over TLS, the server's self-signed certificate) and stops
// the server when its standard input closes.

#include "fixtures/DovecotServer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: imap_bench_server MAILDIR\n";
        return 2;
    }
    try {
        ts::test::DovecotServer server;
        server.AddUser("bench", "bench");
        server.CopyMaildir("bench", argv[1]);
        std::cout << server.ImapsPort() << ' ' << server.CertificatePath() << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
