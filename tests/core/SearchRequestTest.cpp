/*
 * Checks how a search request (TFilter) is written to its one-line text form and read back. ToText
 * emits tagged WhatFind, PathsInclude and Archive fields in a fixed order, and adds an Escaped
 * marker when asked; ReadText parses those fields back into the request. The tests pin the exact
 * written line, which method numbers are accepted, how folder lists split on semicolons, and that
 * escaped and unescaped lines both round-trip.
 */
#include "engine/SearchRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts {
namespace {

// Builds the request reused below: methods 1, 2, 3 and 5, two included folders and archive "zr",
// whose text form is the known line checked in the first test.
TFilter SampleRequest()
{
    TFilter request;
    for (const int method : {1, 2, 3, 5})
        request.WhatFind.Include(method);
    request.PathsInclude = {"/a/", "/b/"};
    request.Archive = "zr";
    return request;
}

TEST(RequestTextTest, WritesTheKnownLine)
{
    EXPECT_EQ(SampleRequest().ToText(false), "<WhatFind=[1][2][3][5]><PathsInclude=/a/;/b/;><Archive=zr>");
    EXPECT_EQ(SampleRequest().ToText(true), "<WhatFind=[1][2][3][5]><PathsInclude=/a/;/b/;><Archive=zr><Escaped=1>");
    // A default request still writes every tag, each with an empty value, so the set of tags does
    // not depend on the content.
    EXPECT_EQ(TFilter().ToText(false), "<WhatFind=><PathsInclude=><Archive=>");
}

TEST(RequestTextTest, ReadsExactlyTheMethodsNamed)
{
    struct TCase {
        const char* WhatFind;
        const char* Expected;
    };
    // Each case gives a raw WhatFind value and the set read back, written in ascending order
    // without duplicates; per the cases only bracketed numbers count, 0, 7 and 9 are dropped while
    // 6 is kept, and text outside brackets or an unclosed bracket is ignored.
    const std::vector<TCase> cases = {
        {"[1][2][3][5]", "[1][2][3][5]"},
        {"[5][1]", "[1][5]"},
        {"[1][1]", "[1]"},
        {"[9]", ""},
        {"[0][6][7]", "[6]"},
        {"x[3]y[4", "[3]"},
        {"", ""},
        {"1 2 3", ""},
    };
    for (const TCase& c : cases) {
        TFilter request;
        request.ReadText(std::string("<WhatFind=") + c.WhatFind + "><PathsInclude=/a/;><Archive=>");
        EXPECT_EQ(request.WhatFind.ToText(), c.Expected) << c.WhatFind;
    }
}

TEST(RequestTextTest, ReadsFoldersAndArchiveAndKeepsTheExcludedFolders)
{
    struct TCase {
        const char* Line;
        std::vector<std::string> Folders;
        const char* Archive;
    };
    // Folders split on semicolons, a trailing semicolon is optional and empty entries are dropped;
    // a line without the PathsInclude or Archive tag leaves that field empty rather than keeping
    // its earlier value.
    const std::vector<TCase> cases = {
        {"<WhatFind=[1]><PathsInclude=/a/;/b/;><Archive=zr>", {"/a/", "/b/"}, "zr"},
        {"<WhatFind=[1]><PathsInclude=/a/;/b/><Archive=z>", {"/a/", "/b/"}, "z"},
        {"<WhatFind=[1]><PathsInclude=;;/a/;;><Archive=>", {"/a/"}, ""},
        {"<WhatFind=[1]><PathsInclude=><Archive=ZR>", {}, "ZR"},
        {"<WhatFind=[1]>", {}, ""},
        // An old line: folders and archive verbatim, a "%" included.
        {"<WhatFind=[4]><PathsInclude=/with blank/;/x%41/;><Archive=r>", {"/with blank/", "/x%41/"}, "r"},
    };
    for (const TCase& c : cases) {
        TFilter request;
        // The preset include folder must be replaced, while the exclude folder, which the text
        // form never carries, must come through ReadText unchanged.
        request.PathsInclude = {"/old/"};
        request.PathsExclude = {"/kept/"};
        request.ReadText(c.Line);
        EXPECT_EQ(request.PathsInclude, c.Folders) << c.Line;
        EXPECT_EQ(request.Archive, c.Archive) << c.Line;
        EXPECT_EQ(request.PathsExclude, std::vector<std::string>{"/kept/"}) << c.Line;
    }
}

TEST(RequestTextTest, EscapedFoldersSurviveARoundTrip)
{
    TFilter written = SampleRequest();
    // Folders holding the separator, tag brackets, a percent sign, a percent sequence and an
    // invalid byte, which only the escaped form can carry; reading must give back each one byte
    // for byte.
    written.PathsInclude = {"/semi;colon/", "/an<gle>/", "/per%cent/", "/%3B/", "/bad\xFF/", "/plain/"};
    const std::string line = written.ToText(true);
    EXPECT_TRUE(IsEscapedRequestLine(line));

    TFilter read;
    read.ReadText(line);
    EXPECT_EQ(read.PathsInclude, written.PathsInclude);
    EXPECT_EQ(read.WhatFind, written.WhatFind);
    EXPECT_EQ(read.Archive, written.Archive);
    // Writing the read request again must give the identical line, so repeated saves keep
    // producing the same text.
    EXPECT_EQ(read.ToText(true), line);
}

TEST(RequestTextTest, UnescapedLineRoundTripsPlainFolders)
{
    const TFilter written = SampleRequest();
    const std::string line = written.ToText(false);
    // Without the Escaped marker the line is read verbatim, as for the old line above; plain
    // folders need no escaping, so the round trip still holds.
    EXPECT_FALSE(IsEscapedRequestLine(line));
    TFilter read;
    read.ReadText(line);
    EXPECT_EQ(read.ToText(false), line);
    EXPECT_EQ(read.PathsInclude, written.PathsInclude);
}

} // namespace
} // namespace ts
