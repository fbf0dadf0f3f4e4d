/*
 * Follows the framing of a server's answer bytes in whatever chunks they arrive. Feed counts each
 * byte against the budget that BeginCommand sets, skips the contents of announced literals and
 * keeps only the first 32 and last 24 bytes of each line's text. At each line break, EndOfLine
 * either reads a closing "{N}" and has the next N bytes skipped, or counts an untagged answer and
 * resets the line. Line and literal state carries across Feed calls and across commands, so a line
 * split over chunks is followed as one. A non-empty result names the first limit passed.
 */
#include "mail/ImapAnswerCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

namespace ts {
namespace {

// kHead fits "* " plus a message number and " FETCH"; kTail fits "{N}\r" with N up to 20 digits,
// the length of the largest 64-bit value.
constexpr std::size_t kHead = 32;
constexpr std::size_t kTail = 24;
// Beyond its largest mail, a command may take this much, and this much more per
// answer it asks for (a FETCH of every message's UID and size).
constexpr std::uint64_t kAnswerSlack = 16u << 20;
// Per expected answer. Example: a FETCH of 5000 messages gets 5000 × 256 = 1,280,000 extra bytes.
constexpr std::uint64_t kBytesPerExpected = 256;

// Exact multiples of a megabyte are shown in MB: 100u << 20 gives "100 MB", while 1500000 stays
// "1500000 bytes".
std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMegabyte = 1u << 20;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0)
        return std::to_string(bytes / kMegabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

// "* 12 FETCH ...", in any case.
bool IsFetch(const std::string& head)
{
    // "* " must match exactly; only " FETCH" ignores case. Example: "* 12 fetch (" is a fetch, but
    // "* FETCH" (no number) is not.
    if (!head.starts_with("* "))
        return false;
    std::size_t i = 2;
    while (i < head.size() && head[i] >= '0' && head[i] <= '9')
        ++i;
    return i > 2 && head.size() >= i + 6 && strncasecmp(head.c_str() + i, " FETCH", 6) == 0;
}

// N when the line's text ends with a literal's "{N}\r"; a size too large to hold
// is the largest one.
std::optional<std::uint64_t> LiteralSize(const std::string& tail)
{
    // Lines end in CRLF, so the text before "\n" ends with "\r".
    if (!tail.ends_with("}\r"))
        return std::nullopt;
    const std::size_t open = tail.rfind('{');
    const std::size_t close = tail.size() - 2;
    // "{}" holds no digits and is not a literal.
    if (open == std::string::npos || open + 1 == close)
        return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (tail[i] < '0' || tail[i] > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(tail[i] - '0');
        // Saturates instead of wrapping, so an absurd size still lands above every limit and is
        // rejected.
        size = size > (UINT64_MAX - digit) / 10 ? UINT64_MAX : size * 10 + digit;
    }
    return size;
}

} // namespace

void TImapAnswerCheck::BeginCommand(std::uint64_t expectedUntagged)
{
    // Only the per-command counters restart; a line or literal still open carries on. Example:
    // Untagged 100000 and 5000 expected allow 105000 untagged answers.
    untaggedAllowed_ = limits_.Untagged + expectedUntagged;
    bytesAllowed_ = limits_.MailBytes + kAnswerSlack + expectedUntagged * kBytesPerExpected;
    untagged_ = 0;
    bytes_ = 0;
}

std::string TImapAnswerCheck::Feed(const char* data, std::size_t size)
{
    // Counts every byte, literals included, before the chunk is looked at, so one chunk that
    // passes the budget fails as a whole.
    bytes_ += size;
    if (bytes_ > bytesAllowed_)
        return "more than " + SizeText(bytesAllowed_) + " for one command";
    while (size > 0) {
        // Literal contents may hold "\n" and any byte; they count neither toward lineBytes_ nor
        // toward head_ or tail_.
        if (literalLeft_ > 0) {
            const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(literalLeft_, size));
            literalLeft_ -= skipped;
            data += skipped;
            size -= skipped;
            continue;
        }
        const auto* lineBreak = static_cast<const char*>(std::memchr(data, '\n', size));
        // Without a line break the whole chunk is line text, and the line goes on in the next
        // Feed.
        const std::size_t text = lineBreak != nullptr ? static_cast<std::size_t>(lineBreak - data) : size;
        lineBytes_ += text;
        if (lineBytes_ > limits_.LineBytes)
            return "a line longer than " + SizeText(limits_.LineBytes);
        // head_ is cleared only when a line ends, not after a literal. A second literal on the
        // same line is therefore still seen as part of "* 12 FETCH".
        if (head_.size() < kHead)
            head_.append(data, std::min(text, kHead - head_.size()));
        // The tail spans chunks. Example: "... {12" and then "3}\r\n" leave "{123}\r" in tail_ at
        // the line break.
        if (text >= kTail)
            tail_.assign(data + text - kTail, kTail);
        else {
            tail_.append(data, text);
            if (tail_.size() > kTail)
                tail_.erase(0, tail_.size() - kTail);
        }
        data += text;
        size -= text;
        if (lineBreak != nullptr) {
            // Steps over the "\n" itself.
            ++data;
            --size;
            if (std::string problem = EndOfLine(); !problem.empty())
                return problem;
        }
    }
    return std::string();
}

std::string TImapAnswerCheck::EndOfLine()
{
    // Example: "* 3 FETCH (BODY[] {5000}\r" checks 5000 against MailBytes; a literal on any other
    // line is checked against LineBytes.
    if (const std::optional<std::uint64_t> literal = LiteralSize(tail_)) {
        const bool mail = IsFetch(head_);
        const std::uint64_t limit = mail ? limits_.MailBytes : limits_.LineBytes;
        if (*literal > limit)
            return std::string(mail ? "a mail" : "a literal") + " of " + std::to_string(*literal) +
                   " bytes, above the limit of " + SizeText(limit);
        // The line goes on after the literal.
        literalLeft_ = *literal;
        // Cleared so that the same "{N}" is not read again when the text after the literal ends.
        // lineBytes_ and head_ stay, so the pieces around literals count as one line.
        tail_.clear();
        return std::string();
    }
    // Counts only "* " lines, once per whole line after its last literal; tagged and "+" lines are
    // not counted.
    if (head_.starts_with("* ") && ++untagged_ > untaggedAllowed_)
        return "more than " + std::to_string(untaggedAllowed_) + " untagged answers to one command";
    lineBytes_ = 0;
    head_.clear();
    tail_.clear();
    return std::string();
}

} // namespace ts
