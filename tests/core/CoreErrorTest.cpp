#include "shell/CoreError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts {
namespace {

// what() is the command line's English: the code's sentence with the parts in order.
TEST(CoreErrorTest, WhatIsTheEnglishSentenceWithThePartsInOrder)
{
    struct TCase {
        TErrorCode Code;
        std::vector<std::string> Parts;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {TErrorCode::MailCannotPutBack, {"/m/a", "/m/b", "Permission denied"}, "cannot put /m/a back as /m/b: Permission denied"},
        {TErrorCode::ResultFileNotResult, {"/r/notes.qbr"}, "\"/r/notes.qbr\": is not a result file"},
        {TErrorCode::ImapRefused, {"LOGIN"}, "the IMAP server refused LOGIN"},
        {TErrorCode::MailNoFolderChosen, {}, "no mail folder chosen"},
        // A part holding "%s" is a value, not a place.
        {TErrorCode::MailCannotRead, {"/m/100%s", "Input/output error"}, "cannot read /m/100%s: Input/output error"},
        {TErrorCode::Other, {"own words"}, "own words"},
    };
    for (const TCase& c : cases) {
        const ECoreError error(c.Code, c.Parts);
        EXPECT_STREQ(error.what(), c.Expected);
        EXPECT_EQ(error.Reason.Code, c.Code);
        EXPECT_EQ(error.Reason.Parts, c.Parts);
    }
    EXPECT_TRUE(TCodedText::Own("").Empty());
    EXPECT_FALSE(TCodedText::Own("why").Empty());
    EXPECT_FALSE((TCodedText{TErrorCode::MailChanged, {}}).Empty());
}

} // namespace
} // namespace ts
