/*
 * Tests mail grouping, the marking rules and mail actions against TFakeStore, a TMailStore kept in
 * memory. SearchMail reads every folder and returns rows grouped by equal subject, body or both,
 * and the marking functions set Marked on those rows. RunMailAction then rereads each marked mail,
 * queues a delete or a subject change, and commits folder by folder, reporting one line per marked
 * row. TFakeStore applies queued changes only inside CommitChanges, so tests can make mails vanish
 * or change, or make a folder refuse, between the search and the commit.
 */
#include "mail/MailAction.h"
#include "mail/MailMarks.h"
#include "mail/MailSearch.h"

#include "engine/Progress.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

// Aggregate order matters: the cases write mails as {Id, Subject, Body, Time}, and Time defaults
// to 0.
struct TFakeMail {
    std::string Id;
    std::string Subject;
    std::string Body;
    std::int64_t Time = 0;
};

// A store in memory: folders "f0", "f1", ... with changes gathered until the commit.
class TFakeStore final : public TMailStore {
public:
    // A std::map keeps folders in key order, so Folders lists them as f0, f1, ...
    std::map<std::string, std::vector<TFakeMail>> Mails;
    std::set<std::string> GoneOnRead;   // ids that vanish after the gathering
    std::string BusyFolder;             // refuses its commit
    bool ForeignFailure = false;        // a failure that is not the store's own
    // Folder ids whose commit got past the busy check, in call order.
    std::vector<std::string> Commits;

    // Each folder's id also serves as its name, and its path is "/" + id, which the grouping test
    // checks on every row.
    std::vector<TMailFolder> Folders() override
    {
        std::vector<TMailFolder> folders;
        for (const auto& [id, mails] : Mails)
            folders.push_back(TMailFolder{id, id, "/" + id, -1});
        return folders;
    }
    // operator[] adds an empty folder for an unknown id, so such a folder counts 0 items.
    std::int64_t CountItems(const std::string& folderId) override
    {
        return static_cast<std::int64_t>(Mails[folderId].size());
    }
    void ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit) override
    {
        // The std::invalid_argument is a failure outside the store's own exception types; the test
        // expects SearchMail to turn it into EMailSearchFailed.
        if (ForeignFailure)
            throw std::invalid_argument("cannot convert");
        // Iterating over a copy keeps the loop valid even if a visit changes Mails.
        for (const TFakeMail& mail : std::vector<TFakeMail>(Mails[folderId]))
            visit(Message(mail));
    }
    // Goes through Find, so an id in GoneOnRead, or one no longer in the folder, throws
    // EMailItemGone.
    TMailMessage ReadItem(const std::string& folderId, const std::string& itemId) override
    {
        return Message(Find(folderId, itemId));
    }
    // The new identifier, the old one plus an apostrophe, is returned at once, but subject and id
    // change only at commit; the closure holds a reference to the mail, so that folder's vector
    // must not grow or shrink before the commit.
    std::string SetSubject(const std::string& folderId, const std::string& itemId, const std::string& subject) override
    {
        TFakeMail& mail = Find(folderId, itemId);
        pending_.push_back([&mail, subject](TMailSkips&) {
            mail.Subject = subject;
            mail.Id += "'";
        });
        return itemId + "'";
    }
    // Find throws now if the mail is gone; the removal waits for the commit, where a non-empty
    // answer from kept records the reason under the item id and leaves the mail in place.
    void DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept) override
    {
        Find(folderId, itemId);
        pending_.push_back([this, folderId, itemId, kept](TMailSkips& skips) {
            if (const std::string why = kept ? kept() : std::string(); !why.empty()) {
                skips[itemId] = why;
                return;
            }
            auto& mails = Mails[folderId];
            mails.erase(std::find_if(mails.begin(), mails.end(), [&](const TFakeMail& m) { return m.Id == itemId; }));
        });
    }
    TMailSkips CommitChanges(const std::string& folderId) override
    {
        // Taking the queue out first means a busy folder throws with its changes dropped, so they
        // never run in a later folder's commit; clear is needed because a moved-from vector is not
        // guaranteed empty.
        auto pending = std::move(pending_);
        pending_.clear();
        if (folderId == BusyFolder)
            throw EMailFolderBusy("locked");
        // The hook set with SetBeforeRemoval runs before any queued change, so the kept checks see
        // whatever it altered.
        BeforeRemoval();
        TMailSkips skips;
        for (auto& change : pending)
            change(skips);
        Commits.push_back(folderId);
        return skips;
    }

    std::vector<TMailFolder> AllFolders() { return Folders(); }

private:
    // GoneOnRead hides an id from every lookup while ForEachItem still lists it, so a mail is
    // found by the search but is gone when read again.
    TFakeMail& Find(const std::string& folderId, const std::string& itemId)
    {
        if (!GoneOnRead.contains(itemId))
            for (TFakeMail& mail : Mails[folderId])
                if (mail.Id == itemId)
                    return mail;
        throw EMailItemGone("gone: " + itemId);
    }
    static TMailMessage Message(const TFakeMail& mail)
    {
        // Sender and recipient are the same for every mail; only id, subject, body and time vary.
        return TMailMessage{mail.Id, mail.Subject, mail.Body, "from@x", "to@x", mail.Time};
    }
    std::vector<std::function<void(TMailSkips&)>> pending_;
};

// The groups of a result as sets of identifiers; the rows must come group after
// group, numbered 1, 2, 3 ... without gaps.
std::set<std::set<std::string>> Groups(const std::vector<TMailRowResult>& rows)
{
    // Only membership counts: the order of ids within a group and the group numbers are dropped.
    std::set<std::set<std::string>> groups;
    std::set<std::string> current;
    std::int32_t number = 0;
    for (const TMailRowResult& row : rows) {
        if (row.Group != number) {
            // Each new group number must be the previous one plus one, and the first must be 1.
            EXPECT_EQ(row.Group, number + 1);
            if (!current.empty())
                groups.insert(current);
            current.clear();
            number = row.Group;
        }
        current.insert(row.EntryID);
    }
    // The last group has no following row to close it, so it is added after the loop.
    if (!current.empty())
        groups.insert(current);
    return groups;
}

// Folders[k] is loaded as folder "f" + k.
struct TGroupCase {
    const char* Name;
    std::vector<std::vector<TFakeMail>> Folders; // f0, f1, ...
    TMailCriteria Criteria;
    std::set<std::set<std::string>> Expected;
};

void PrintTo(const TGroupCase& c, std::ostream* out)
{
    *out << c.Name;
}

class MailGroupingTest : public testing::TestWithParam<TGroupCase> {};

TEST_P(MailGroupingTest, GroupsEqualMails)
{
    const TGroupCase& c = GetParam();
    TFakeStore store;
    for (std::size_t f = 0; f < c.Folders.size(); ++f)
        store.Mails["f" + std::to_string(f)] = c.Folders[f];
    const auto rows = SearchMail(store, store.AllFolders(), c.Criteria, TNullProgress::Instance());
    EXPECT_EQ(Groups(rows), c.Expected);
    // Every row must carry its folder's path, start unmarked and unprocessed, and take its sender
    // from the message.
    for (const TMailRowResult& row : rows) {
        EXPECT_EQ(row.FolderPath, "/" + row.FolderId);
        EXPECT_FALSE(row.Marked || row.Processed);
        EXPECT_EQ(row.SenderAddress, "from@x");
    }
}

// The first flag compares subjects, the second bodies.
const TMailCriteria kBoth{true, true};
const TMailCriteria kSubject{true, false};
const TMailCriteria kBody{false, true};

// Groups would collect every row, so the expected sets show that a mail with no equal partner gets
// no row at all; comparison is exact, so case, a trailing blank or the "[DUPLICATE]" prefix make
// subjects differ, while empty subjects are equal.
INSTANTIATE_TEST_SUITE_P(
    Criteria, MailGroupingTest,
    testing::Values(
        TGroupCase{"BothNeedSubjectAndBody", {{{"a", "s", "b"}, {"b", "s", "b"}, {"c", "s", "x"}, {"d", "t", "b"}}},
                   kBoth, {{"a", "b"}}},
        TGroupCase{"SubjectOnly", {{{"a", "s", "b"}, {"b", "s", "x"}, {"c", "t", "b"}}}, kSubject, {{"a", "b"}}},
        TGroupCase{"BodyOnly", {{{"a", "s", "b"}, {"b", "s", "x"}, {"c", "t", "b"}}}, kBody, {{"a", "c"}}},
        TGroupCase{"CaseBlankAndPrefixDiffer",
                   {{{"a", "Hi", "b"}, {"b", "hi", "b"}, {"c", "Hi ", "b"}, {"d", "[DUPLICATE]Hi", "b"}}}, kSubject,
                   {}},
        TGroupCase{"EmptySubjectsAreOneGroup", {{{"a", "", "1"}, {"b", "", "2"}, {"c", "x", "3"}}}, kSubject,
                   {{"a", "b"}}},
        TGroupCase{"ThreeEqualAndTwoPairs",
                   {{{"a", "s", "b"}, {"b", "t", "c"}, {"c", "s", "b"}, {"d", "u", "d"}, {"e", "s", "b"},
                     {"f", "t", "c"}, {"g", "u", "e"}}},
                   kBoth, {{"a", "c", "e"}, {"b", "f"}}},
        // The first folder is searched as well as the others.
        TGroupCase{"AcrossFoldersFromTheFirst",
                   {{{"a", "s", "b"}}, {{"b", "s", "b"}, {"c", "t", "b"}}, {{"d", "t", "b"}}}, kBoth,
                   {{"a", "b"}, {"c", "d"}}},
        TGroupCase{"EmptyFolders", {{}, {}}, kBoth, {}}),
    [](const testing::TestParamInfo<TGroupCase>& info) { return std::string(info.param.Name); });

TEST(MailSearchTest, AMailGoneBeforeItsRowLeavesItsGroupOut)
{
    TFakeStore store;
    // a and b share subject and body, as do c, d and e; a and e are listed by the search but are
    // gone when read.
    store.Mails["f0"] = {{"a", "s", "b"}, {"b", "s", "b"}, {"c", "t", "c"}, {"d", "t", "c"}, {"e", "t", "c"}};
    store.GoneOnRead = {"a", "e"};
    const auto rows = SearchMail(store, store.AllFolders(), kBoth, TNullProgress::Instance());
    // The s group, left with b alone, gives no rows; the t group keeps c and d.
    EXPECT_EQ(Groups(rows), (std::set<std::set<std::string>>{{"c", "d"}}));
}

// Allows the given number of Tick calls and throws EMyStop on the next one.
class TStopAfter final : public TProgress {
public:
    explicit TStopAfter(int ticks) : left_(ticks) {}
    void Tick(const std::string&) override
    {
        if (--left_ < 0)
            throw EMyStop();
    }

private:
    int left_;
};

TEST(MailSearchTest, FailuresKeepTheirKindOrEndAsAFailedSearch)
{
    TFakeStore store;
    store.Mails["f0"] = {{"a", "s", "b"}, {"b", "s", "b"}};
    TStopAfter stop(2);
    // With two ticks allowed, the search is stopped on the third, and EMyStop must come out
    // unchanged rather than wrapped.
    EXPECT_THROW(SearchMail(store, store.AllFolders(), kBoth, stop), EMyStop);
    store.ForeignFailure = true;
    // The store's std::invalid_argument, by contrast, must surface as EMailSearchFailed.
    EXPECT_THROW(SearchMail(store, store.AllFolders(), kBoth, TNullProgress::Instance()), EMailSearchFailed);
}

// Rows for the marking rules: per row its group, its time, and its state: '.' none,
// 'x' marked, 'p' processed, 'd' processed by a delete.
TMailRows MakeRows(const std::vector<std::int32_t>& groups, const std::vector<std::int64_t>& times,
                   const std::string& states)
{
    // states needs one character per group entry; an empty times vector gives every row time 0,
    // and 'd' sets Processed as well as Deleted.
    TMailRows rows(groups.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k].Group = groups[k];
        rows[k].ReceivedTime = times.empty() ? 0 : times[k];
        rows[k].Marked = states[k] == 'x';
        rows[k].Processed = states[k] == 'p' || states[k] == 'd';
        rows[k].Deleted = states[k] == 'd';
    }
    return rows;
}

// One character per row, 'x' when marked, in the same form as each case's Expected.
std::string Marks(const TMailRows& rows)
{
    std::string marks;
    for (const TMailRowResult& row : rows)
        marks += row.Marked ? 'x' : '.';
    return marks;
}

struct TMarkCase {
    const char* Name;
    std::vector<std::int32_t> Groups;
    std::vector<std::int64_t> Times;
    std::string States;
    std::function<void(TMailRows&)> Apply;
    std::string Expected;
};

void PrintTo(const TMarkCase& c, std::ostream* out)
{
    *out << c.Name;
}

class MailMarksTest : public testing::TestWithParam<TMarkCase> {};

TEST_P(MailMarksTest, MarksAsTheRuleSays)
{
    const TMarkCase& c = GetParam();
    TMailRows rows = MakeRows(c.Groups, c.Times, c.States);
    c.Apply(rows);
    EXPECT_EQ(Marks(rows), c.Expected);
    // CountMarkedMails must agree with the number of 'x' in the expected marks.
    EXPECT_EQ(CountMarkedMails(rows), static_cast<std::size_t>(std::count(c.Expected.begin(), c.Expected.end(), 'x')));
}

// In CopiesOfTheMiddleRow, the other two rows of row 1's group become marked, row 1 itself ends
// unmarked, and row 3 in group 2 keeps its mark. In AutomaticKeepsTheNewestFirstOnTies, group 1
// has times 20, 30 and 30, so row 1, the first of the tie, stays while rows 0 and 2 are marked. In
// AutomaticIgnoresProcessedRows, row 2 is group 1's only unprocessed row and stays; group 2 keeps
// row 4, time 2, and marks row 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, MailMarksTest,
    testing::Values(
        TMarkCase{"ToggleAndProcessedStaysUnmarked", {1, 1}, {}, ".p",
                  [](TMailRows& r) { ToggleMailMark(r, 0); ToggleMailMark(r, 1); }, "x."},
        TMarkCase{"CopiesOfTheMiddleRow", {1, 1, 1, 2, 2}, {}, "...x.", [](TMailRows& r) { MarkMailCopies(r, 1); },
                  "x.xx."},
        TMarkCase{"CopiesInAOneGroupResult", {1, 1, 1}, {}, "x..", [](TMailRows& r) { MarkMailCopies(r, 0); }, ".xx"},
        TMarkCase{"AllNoneInvert", {1, 1, 2, 2}, {}, "x.p.",
                  [](TMailRows& r) { MarkAllMails(r, TMailMarkAll::Invert); }, ".x.x"},
        TMarkCase{"AllSkipsProcessed", {1, 1}, {}, "p.", [](TMailRows& r) { MarkAllMails(r, TMailMarkAll::All); },
                  ".x"},
        // "Mark mails with the later date": the oldest of each group stays, the last group too.
        TMarkCase{"AutomaticKeepsTheOldest", {1, 1, 1, 2, 2, 2}, {20, 10, 30, 5, 6, 4}, "......",
                  [](TMailRows& r) { MarkMailsAutomatically(r, TMailKeep::Oldest); }, "x.xxx."},
        TMarkCase{"AutomaticKeepsTheNewestFirstOnTies", {1, 1, 1, 2, 2}, {20, 30, 30, 7, 7}, "x....",
                  [](TMailRows& r) { MarkMailsAutomatically(r, TMailKeep::Newest); }, "x.x.x"},
        TMarkCase{"AutomaticIgnoresProcessedRows", {1, 1, 1, 2, 2}, {1, 2, 3, 1, 2}, "pp...",
                  [](TMailRows& r) { MarkMailsAutomatically(r, TMailKeep::Newest); }, "...x."}),
    [](const testing::TestParamInfo<TMarkCase>& info) { return std::string(info.param.Name); });

TEST(MailMarksTest, GroupsThatWouldLoseEveryMail)
{
    // Group 1 all marked, 2 keeps one, 3 has one deleted already and one marked, 4 nothing marked.
    const TMailRows rows = MakeRows({1, 1, 2, 2, 3, 3, 4, 4}, {}, "xxx.dx..");
    // A deleted row counts as gone, so group 3 is lost whole although only one of its rows is
    // marked.
    EXPECT_EQ(MailGroupsLostWhole(rows), (std::vector<std::int32_t>{1, 3}));
}

// Collects report lines; Text writes each one as its row index followed by "ok " or by "no", the
// problem's number and a blank.
class TLines final : public TMailActionReport {
public:
    void Line(const TMailActionLine& line) override { Lines.push_back(line); }
    std::string Text() const
    {
        std::string text;
        for (const TMailActionLine& line : Lines)
            text += std::to_string(line.Row) + (line.Ok ? "ok " : "no" + std::to_string(static_cast<int>(line.Problem)) + " ");
        return text;
    }
    std::vector<TMailActionLine> Lines;
};

class MailActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // With both criteria, a, b and e form one group and c, d and f another; folder f0 holds a
        // to d and f1 holds e and f.
        store_.Mails["f0"] = {{"a", "s", "b", 1}, {"b", "s", "b", 2}, {"c", "t", "c", 3}, {"d", "t", "c", 4}};
        store_.Mails["f1"] = {{"e", "s", "b", 5}, {"f", "t", "c", 6}};
        rows_ = SearchMail(store_, store_.AllFolders(), kBoth, TNullProgress::Instance());
        // Sorting by EntryID makes rows_[0] to rows_[5] the mails a to f, whatever order
        // SearchMail returned.
        std::sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.EntryID < b.EntryID; });
    }
    // Marks a row when its id occurs in ids, which works because every id is one letter.
    void Mark(const std::string& ids)
    {
        for (TMailRowResult& row : rows_)
            row.Marked = ids.find(row.EntryID) != std::string::npos;
    }
    std::string Ids(const std::string& folder)
    {
        std::string ids;
        for (const TFakeMail& mail : store_.Mails[folder])
            ids += mail.Id;
        return ids;
    }

    TFakeStore store_;
    TMailRows rows_; // a b c d e f
    TLines lines_;
};

TEST_F(MailActionTest, DeleteGoesFolderByFolder)
{
    Mark("bef");
    RunMailAction(store_, rows_, TMailMode::Delete, false, lines_, TNullProgress::Instance());
    // Rows 1, 4 and 5 are b, e and f; each folder is committed once, f0 before f1.
    EXPECT_EQ(lines_.Text(), "1ok 4ok 5ok ");
    EXPECT_EQ(Ids("f0"), "acd");
    EXPECT_EQ(Ids("f1"), "");
    EXPECT_EQ(store_.Commits, (std::vector<std::string>{"f0", "f1"}));
    // A deleted row is processed, deleted and no longer marked, while the unmarked a is left as it
    // was.
    EXPECT_TRUE(rows_[1].Processed && rows_[1].Deleted && !rows_[1].Marked);
    EXPECT_FALSE(rows_[0].Processed);
}

TEST_F(MailActionTest, PrefixKeepsTheRowsSubjectAndTakesTheNewIdentifier)
{
    Mark("b");
    RunMailAction(store_, rows_, TMailMode::Prefix, false, lines_, TNullProgress::Instance());
    // The store gets the prefixed subject, but the row keeps its old subject and takes the
    // identifier SetSubject returned.
    EXPECT_EQ(store_.Mails["f0"][1].Subject, "[DUPLICATE]s");
    EXPECT_EQ(rows_[1].Subject, "s");
    EXPECT_EQ(rows_[1].EntryID, "b'");
    EXPECT_TRUE(rows_[1].Processed && !rows_[1].Deleted);
}

TEST_F(MailActionTest, GoneChangedAndRefusedAreReportedAndTheRestGoesOn)
{
    Mark("abcef");
    store_.GoneOnRead = {"a"};
    // b's body no longer matches its row, so b must be refused as changed when it is reread.
    store_.Mails["f0"][1].Body = "edited";
    // Refusing f1's commit must fail both e and f with FolderBusy, while f0's changes still go
    // through.
    store_.BusyFolder = "f1";
    RunMailAction(store_, rows_, TMailMode::Delete, false, lines_, TNullProgress::Instance());
    const int gone = static_cast<int>(TMailProblem::Gone), changed = static_cast<int>(TMailProblem::Changed),
              busy = static_cast<int>(TMailProblem::FolderBusy);
    EXPECT_EQ(lines_.Text(), "0no" + std::to_string(gone) + " 1no" + std::to_string(changed) + " 2ok 4no"
                                 + std::to_string(busy) + " 5no" + std::to_string(busy) + " ");
    // Only c is deleted from f0, and f1 keeps e and f, with e still marked and unprocessed.
    EXPECT_EQ(Ids("f0"), "abd");
    EXPECT_EQ(Ids("f1"), "ef");
    EXPECT_FALSE(rows_[4].Processed);
    EXPECT_TRUE(rows_[4].Marked);
}

TEST_F(MailActionTest, AStopCommitsWhatWasDoneThenPassesOn)
{
    Mark("abe");
    // One Tick passes, so a is handled and the stop comes before b; the f0 change queued for a is
    // still committed before EMyStop leaves RunMailAction.
    TStopAfter stop(1);
    EXPECT_THROW(RunMailAction(store_, rows_, TMailMode::Delete, false, lines_, stop), EMyStop);
    EXPECT_EQ(lines_.Text(), "0ok ");
    EXPECT_EQ(Ids("f0"), "bcd");
    EXPECT_TRUE(rows_[0].Processed);
    EXPECT_FALSE(rows_[1].Processed);
}

TEST_F(MailActionTest, DryRunTouchesNothing)
{
    Mark("ab");
    // A dry run reports each marked row as ok, but commits nothing and leaves the rows' flags
    // alone.
    RunMailAction(store_, rows_, TMailMode::Delete, true, lines_, TNullProgress::Instance());
    EXPECT_EQ(lines_.Text(), "0ok 1ok ");
    EXPECT_EQ(Ids("f0"), "abcd");
    EXPECT_TRUE(store_.Commits.empty());
    EXPECT_FALSE(rows_[0].Processed);
}

// b goes; a and e of its group stay. meddle runs right before the store removes
// anything (before the dry run reads the mails again).
struct TKeptCase {
    const char* Name;
    std::function<void(TFakeStore&)> Meddle;
    bool DryRun;
    const char* Expected;
    const char* LeftInF0;
};

class MailKeptTest : public MailActionTest, public testing::WithParamInterface<TKeptCase> {};

TEST_P(MailKeptTest, AMailGoesOnlyWhileOneOfItsGroupStays)
{
    Mark("b");
    const TKeptCase& c = GetParam();
    // A dry run has no commit and so never runs the removal hook, so its meddling happens before
    // the action; otherwise it is installed to run inside CommitChanges, after b was reread.
    if (c.DryRun)
        c.Meddle(store_);
    else
        store_.SetBeforeRemoval([this, &c] { c.Meddle(store_); });
    RunMailAction(store_, rows_, TMailMode::Delete, c.DryRun, lines_, TNullProgress::Instance());
    EXPECT_EQ(lines_.Text(), c.Expected);
    EXPECT_EQ(Ids("f0"), c.LeftInF0);
    // The reason is checked only for a refused delete, which must leave b marked and unprocessed.
    if (!lines_.Lines[0].Ok) {
        // Coded for a window to word, though the store handed on English words.
        const TCodedText& reason = lines_.Lines[0].Reason;
        // Either code is accepted, because the case decides whether a kept mail vanished or
        // changed.
        EXPECT_TRUE(reason.Code == TErrorCode::KeptMailGone || reason.Code == TErrorCode::KeptMailChanged);
        EXPECT_NE(reason.English().find("the mail that stays"), std::string::npos) << reason.English();
        EXPECT_TRUE(rows_[1].Marked && !rows_[1].Processed);
    }
}

void Remove(TFakeStore& store, const std::string& folder, const std::string& id)
{
    auto& mails = store.Mails[folder];
    // std::erase_if does nothing when the id is absent.
    std::erase_if(mails, [&](const TFakeMail& mail) { return mail.Id == id; });
}

// In OneStillThere, a is removed but e remains, so b is deleted and f0 ends with c and d.
INSTANTIATE_TEST_SUITE_P(
    KeptMails, MailKeptTest,
    testing::Values(TKeptCase{"BothRemoved",
                              [](TFakeStore& s) {
                                  // With a and e both gone, no mail of b's group would stay, so b
                                  // is refused and f0 keeps b, c and d.
                                  Remove(s, "f0", "a");
                                  Remove(s, "f1", "e");
                              },
                              false, "1no5 ", "bcd"},
                    TKeptCase{"OneChangedOneRemoved",
                              [](TFakeStore& s) {
                                  // A kept mail that was edited counts as not staying, just as the
                                  // removed e does.
                                  s.Mails["f0"][0].Body = "edited";
                                  Remove(s, "f1", "e");
                              },
                              false, "1no5 ", "abcd"},
                    TKeptCase{"OneStillThere", [](TFakeStore& s) { Remove(s, "f0", "a"); }, false, "1ok ", "cd"},
                    TKeptCase{"DryRun",
                              [](TFakeStore& s) {
                                  // The dry run also refuses b; f0 lacks a only because this
                                  // lambda removed it.
                                  Remove(s, "f0", "a");
                                  s.Mails["f1"][0].Subject = "edited";
                              },
                              true, "1no5 ", "bcd"}),
    [](const testing::TestParamInfo<TKeptCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ts
