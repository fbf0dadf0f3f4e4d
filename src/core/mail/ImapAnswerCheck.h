#pragma once
// Watches the bytes of a server's answers as they arrive, before libetpan's parser
// keeps them, and finds what no honest server sends: a literal announced above its
// limit (a mail in a FETCH answer above the mail limit, any other above the line
// limit), a line above the line limit, more unasked answers to one command than
// allowed, or more bytes for one command than all that together. It only follows the
// framing (lines and {N} literals); the parser still reads the IMAP grammar.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ts {

struct TImapAnswerLimits {
    std::uint64_t MailBytes = 0;
    std::uint64_t LineBytes = 0;
    std::uint64_t Untagged = 0;
};

class TImapAnswerCheck {
public:
    explicit TImapAnswerCheck(const TImapAnswerLimits& limits) : limits_(limits) {}

    // A new command, which asks for this many untagged answers beyond the allowance.
    void BeginCommand(std::uint64_t expectedUntagged);
    // "" while the answer keeps within the limits, else what went beyond them.
    std::string Feed(const char* data, std::size_t size);

private:
    std::string EndOfLine();

    TImapAnswerLimits limits_;
    std::uint64_t untaggedAllowed_ = 0;
    std::uint64_t bytesAllowed_ = 0;
    std::uint64_t untagged_ = 0;
    std::uint64_t bytes_ = 0;
    // The current line: its text outside literals, its start ("* 12 FETCH") and its
    // last bytes (a literal's "{123}\r" before the line break).
    std::uint64_t lineBytes_ = 0;
    std::string head_;
    std::string tail_;
    std::uint64_t literalLeft_ = 0;
};

} // namespace ts
