/*
 * Parameterized tests check that ParseMailMessage turns raw message text into a subject, a decoded
 * body, the sender address, the first recipient and a UTC receive time, and that ReplaceSubject
 * changes only the subject header. Each case table feeds a TEST_P through
 * INSTANTIATE_TEST_SUITE_P, and each case's Name becomes the gtest test name, so names must stay
 * unique identifiers. Expected texts are UTF-8 whatever charset or transfer encoding the raw
 * message used.
 */
#include "mail/MailMessage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ts {
namespace {

// One raw message with the fields ParseMailMessage must produce; Time is seconds since the epoch,
// and 0 is expected when the message has no Date header.
struct TParseCase {
    const char* Name;
    std::string Raw;
    std::string Subject;
    std::string Body;
    std::string Sender;
    std::string Recipient;
    std::int64_t Time;
};

// gtest calls this overload when a parameter must be printed, so a failure shows only the case
// name rather than the whole raw message.
void PrintTo(const TParseCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ParseMailTest : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseMailTest, ReadsTheParts)
{
    const TParseCase& c = GetParam();
    const TMailMessage message = ParseMailMessage(c.Raw);
    EXPECT_EQ(message.Subject, c.Subject);
    EXPECT_EQ(message.Body, c.Body);
    EXPECT_EQ(message.Sender, c.Sender);
    EXPECT_EQ(message.Recipient, c.Recipient);
    EXPECT_EQ(message.ReceivedTime, c.Time);
    // A message parsed from text is expected to carry no identifier.
    EXPECT_TRUE(message.Id.empty());
}

// Sender is expected as the bare address without its display name, and Recipient as the first To
// address only; the Date's +0200 offset is taken off to give kTime.
const std::string kHead = "From: Ann <ann@example.org>\nTo: bob@example.org, cy@example.org\n"
                          "Date: Fri, 31 May 2024 18:30:00 +0200\n";
constexpr std::int64_t kTime = 1717173000; // 2024-05-31 16:30 UTC

// A missing header gives an empty field, a recipient may come from a Cc group, a folded subject
// keeps the fold's tab, and a multipart message yields its text/plain part while an attachment
// yields no body.
INSTANTIATE_TEST_SUITE_P(
    Decoding, ParseMailTest,
    testing::Values(
        TParseCase{"Plain", kHead + "Subject: Hello\n\nLine one\nLine two\n", "Hello", "Line one\nLine two\n",
                   "ann@example.org", "bob@example.org", kTime},
        TParseCase{"EncodedWordsInOtherCharsets",
                   kHead + "Subject: =?KOI8-R?B?8NLJ18XU?= =?ISO-8859-1?Q?caf=E9?= ok\n\nx\n",
                   // The blank between two encoded words is not part of the text.
                   "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82" "caf\xC3\xA9 ok", "x\n", "ann@example.org",
                   "bob@example.org", kTime},
        TParseCase{"QuotedPrintableLatin1",
                   kHead + "Subject: q\nMIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\n"
                           "Content-Transfer-Encoding: quoted-printable\n\nGr=FC=DFe, sehr lange Zei=\nle\n",
                   "q", "Gr\xC3\xBC\xC3\x9F" "e, sehr lange Zeile\n", "ann@example.org", "bob@example.org", kTime},
        TParseCase{"Base64Windows1251",
                   kHead + "Subject: b\nMIME-Version: 1.0\nContent-Type: text/plain; charset=windows-1251\n"
                           "Content-Transfer-Encoding: base64\n\n7+Tw4OLx8uLz6fLl\n",
                   "b", "\xD0\xBF\xD0\xB4\xD1\x80\xD0\xB0\xD0\xB2\xD1\x81\xD1\x82\xD0\xB2\xD1\x83\xD0\xB9\xD1\x82\xD0\xB5",
                   "ann@example.org", "bob@example.org", kTime},
        TParseCase{"AlternativeTakesThePlainPart",
                   kHead + "Subject: a\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=XX\n\n"
                           "--XX\nContent-Type: text/html; charset=utf-8\n\n<p>html</p>\n"
                           "--XX\nContent-Type: text/plain; charset=utf-8\n\nplain text\n--XX--\n",
                   "a", "plain text", "ann@example.org", "bob@example.org", kTime},
        TParseCase{"HtmlOnlyGivesItsText",
                   kHead + "Subject: h\nMIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n\n"
                           "<html><style>p{}</style><b>Fish</b> &amp; chips&#33;</html>",
                   "h", "Fish & chips!", "ann@example.org", "bob@example.org", kTime},
        TParseCase{"AttachmentIsNoBody",
                   kHead + "Subject: t\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=YY\n\n"
                           "--YY\nContent-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n\n"
                           "attached\n--YY--\n",
                   "t", "", "ann@example.org", "bob@example.org", kTime},
        TParseCase{"NoBody", kHead + "Subject: empty\n", "empty", "", "ann@example.org", "bob@example.org", kTime},
        TParseCase{"NoRecipientsNoDateNoSubject", "From: ann@example.org\n\nbody\n", "", "body\n",
                   "ann@example.org", "", 0},
        TParseCase{"RecipientInAGroupOrCc",
                   "From: ann@example.org\nCc: Team: dan@example.org, eve@example.org;\n\nx\n", "", "x\n",
                   "ann@example.org", "dan@example.org", 0},
        TParseCase{"FoldedSubjectKeepsItsTrailingBlank", "Subject:  one\r\n\ttwo \r\n\r\nx\r\n", "one\ttwo ",
                   "x\r\n", "", "", 0},
        TParseCase{"Undeclared8BitIsStillUtf8", "Subject: caf\xE9\n\nna\xEFve\n", "caf\xC3\xA9", "na\xC3\xAFve\n",
                   "", "", 0}),
    [](const testing::TestParamInfo<TParseCase>& info) { return std::string(info.param.Name); });

// Expected may be empty, and then only the round trip through ParseMailMessage is checked, not the
// exact rewritten text.
struct TSubjectCase {
    const char* Name;
    std::string Raw;
    std::string Subject;
    std::string Expected;
};

void PrintTo(const TSubjectCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ReplaceSubjectTest : public testing::TestWithParam<TSubjectCase> {};

TEST_P(ReplaceSubjectTest, OnlyTheSubjectChanges)
{
    const TSubjectCase& c = GetParam();
    const std::string rewritten = ReplaceSubject(c.Raw, c.Subject);
    // NotAscii leaves Expected empty, since its new subject has to be encoded in the header and
    // the exact encoded form is not fixed by this test.
    if (!c.Expected.empty()) {
        EXPECT_EQ(rewritten, c.Expected);
    }
    // Parsing the result must give back the new subject, and the body must parse the same as
    // before the rewrite.
    EXPECT_EQ(ParseMailMessage(rewritten).Subject, c.Subject);
    EXPECT_EQ(ParseMailMessage(rewritten).Body, ParseMailMessage(c.Raw).Body);
}

// Simple shows that a "Subject:" line in the body stays untouched; FoldedAndLowerCase shows a
// folded, lower-case header replaced by one "Subject:" line that keeps CRLF; Missing shows the
// header added at the end of the head, just before the blank line.
INSTANTIATE_TEST_SUITE_P(
    Rewriting, ReplaceSubjectTest,
    testing::Values(
        TSubjectCase{"Simple", "From: a@b\nSubject: Hi\nTo: c@d\n\nSubject: body\n", "[DUPLICATE]Hi",
                     "From: a@b\nSubject: [DUPLICATE]Hi\nTo: c@d\n\nSubject: body\n"},
        TSubjectCase{"FoldedAndLowerCase", "subject: one\r\n two\r\nX: y\r\n\r\nbody\r\n", "[DUPLICATE]one two",
                     "Subject: [DUPLICATE]one two\r\nX: y\r\n\r\nbody\r\n"},
        TSubjectCase{"Missing", "From: a@b\n\nbody\n", "[DUPLICATE]", "From: a@b\nSubject: [DUPLICATE]\n\nbody\n"},
        TSubjectCase{"NotAscii", "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\n\nx\n",
                     "[DUPLICATE]\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", ""}),
    [](const testing::TestParamInfo<TSubjectCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ts
