#include "shell/CoreError.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

// A reason given as the cause of another takes the place after the other's parts,
// worded on its own, however deep.
TEST(CoreErrorTest, ACauseTakesThePlaceAfterTheParts)
{
    struct TCase {
        TCodedText Reason;
        const char* Expected;
    };
    const TCodedText notPlist{TErrorCode::LibraryNotPlist, {}};
    const std::vector<TCase> cases = {
        {TCodedText::Because(TErrorCode::KeptMailUnreadable, {"Hi", "/Inbox"},
                             {TErrorCode::MailCannotRead, {"/m/cur/1", "Permission denied"}}),
         "the mail that stays, \"Hi\" in /Inbox, cannot be read: cannot read /m/cur/1: Permission denied"},
        {TCodedText::Because(TErrorCode::FingerprintSetAside, {"/c/f.db", "/c/f.db.damaged-1"},
                             TCodedText::Own("database disk image is malformed")),
         "The fingerprint store /c/f.db was set aside as /c/f.db.damaged-1 and a new one started; it could not be "
         "used: database disk image is malformed"},
        {TCodedText::Because(TErrorCode::LibraryFailed, {"/l.xml"}, notPlist), "music library \"/l.xml\": not a property list"},
        {TCodedText::Because(TErrorCode::ResultFileDamagedOptions, {"/r.qbr"},
                             {TErrorCode::NotANumber, {"x", "Level"}}),
         "\"/r.qbr\": damaged options line: 'x' is not a valid number for Level"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Reason.English(), c.Expected);
        EXPECT_STREQ(ECoreError(c.Reason).what(), c.Expected);
    }
}

// The reason of any failure: a coded one keeps its code and parts, any other is its own text.
TEST(CoreErrorTest, TheReasonOfAFailure)
{
    const ECoreError coded(TErrorCode::MailNoSuchFolder, {"/Inbox"});
    EXPECT_EQ(TCodedText::Of(coded).Code, TErrorCode::MailNoSuchFolder);
    EXPECT_EQ(TCodedText::Of(coded).Parts, std::vector<std::string>{"/Inbox"});
    const std::runtime_error foreign("std::bad_cast");
    EXPECT_EQ(TCodedText::Of(foreign).Code, TErrorCode::Other);
    EXPECT_EQ(TCodedText::Of(foreign).English(), "std::bad_cast");
}

} // namespace
} // namespace ts
