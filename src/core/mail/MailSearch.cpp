/*
 * Finds duplicate mails across the chosen folders in three phases. First, a gather pass keeps only
 * subject and body digests, a folder index and an identifier offset per mail. Then a stable sort
 * on the enabled digests makes equal mails adjacent. Finally, runs of two or more are read again
 * per folder to build the result rows. Progress is counted per mail in both the gather and the
 * re-read pass. SearchMail passes stop and store errors through and wraps any other std::exception
 * as EMailSearchFailed.
 */
#include "mail/MailSearch.h"

#include "engine/Progress.h"
#include "shell/CoreError.h"
#include "shell/Diverse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <stdexcept>
#include <unordered_map>

#include <openssl/evp.h>

namespace ts {

namespace {

// All that is kept of one mail while gathering.
struct TMailItem {
    TMd5Digest SubjectHash;
    TMd5Digest BodyHash;
    std::uint32_t Folder = 0; // into the chosen folders
    std::uint32_t Id = 0;     // offset of the identifier in the pool
};

class TMailSearch {
public:
    // Store, folders and progress are held by reference and must outlive the search; the criteria
    // are copied.
    TMailSearch(TMailStore& store, const std::vector<TMailFolder>& folders, const TMailCriteria& criteria,
                TProgress& progress)
        : store_(store), folders_(folders), criteria_(criteria), progress_(progress)
    {
    }

    std::vector<TMailRowResult> Run()
    {
        progress_.SetStep(377);
        progress_.Bar = TProgressBar{};
        // The bar maximum for the gather pass is the sum of the items the store counts in each
        // chosen folder.
        for (const TMailFolder& folder : folders_)
            progress_.Bar.Maximum += store_.CountItems(folder.FolderId);
        progress_.Tick("");
        Gather();
        progress_.Tick("");
        // The sort is stable, so within a group mails keep their gather order: folder order first,
        // then the store's order inside a folder.
        std::stable_sort(items_.begin(), items_.end(),
                         [this](const TMailItem& a, const TMailItem& b) { return Compare(a, b) < 0; });
        progress_.Tick("");
        return Rows();
    }

private:
    void Gather()
    {
        for (std::uint32_t f = 0; f < folders_.size(); ++f) {
            store_.ForEachItem(folders_[f].FolderId, [&](const TMailMessage& message) {
                TMailItem item;
                item.BodyHash = MailTextDigest(message.Body);
                item.SubjectHash = MailTextDigest(message.Subject);
                item.Folder = f;
                // Identifiers live in one pool string, each followed by a NUL, and the item stores
                // only its start offset; IdOf reads from there up to the NUL.
                item.Id = static_cast<std::uint32_t>(ids_.size());
                ids_.append(message.Id);
                ids_.push_back('\0');
                items_.push_back(item);
                ++progress_.Bar.Position;
                progress_.Tick("");
            });
            progress_.Tick("");
        }
    }

    // 0 for duplicates, else the order of the two.
    int Compare(const TMailItem& a, const TMailItem& b) const
    {
        // Only the enabled criteria take part: with only subjects compared, mails with different
        // bodies still compare equal.
        if (criteria_.CompareSubject && a.SubjectHash != b.SubjectHash)
            return a.SubjectHash < b.SubjectHash ? -1 : 1;
        if (criteria_.CompareBody && a.BodyHash != b.BodyHash)
            return a.BodyHash < b.BodyHash ? -1 : 1;
        return 0;
    }

    // Every run of two or more equal mails is a group. The duplicates are read again,
    // folder by folder; a mail gone meanwhile is left out, and so is a group left with
    // fewer than two.
    std::vector<TMailRowResult> Rows()
    {
        struct TRun {
            std::size_t First;
            std::size_t Last;
        };
        std::vector<TRun> runs;
        std::vector<std::vector<std::size_t>> byFolder(folders_.size());
        // Each run starts at first and extends while items compare equal to its first item; single
        // items are skipped without being recorded.
        for (std::size_t first = 0; first < items_.size();) {
            std::size_t last = first + 1;
            while (last < items_.size() && Compare(items_[first], items_[last]) == 0)
                ++last;
            if (last - first >= 2) {
                runs.push_back({first, last});
                for (std::size_t k = first; k < last; ++k)
                    byFolder[items_[k].Folder].push_back(k);
            }
            first = last;
        }

        // Only the duplicates get a row: a slot per item would cost a row's size per mail.
        std::unordered_map<std::size_t, TMailRowResult> read;
        progress_.Bar = TProgressBar{0, 0, 0};
        for (const TRun& run : runs)
            progress_.Bar.Maximum += static_cast<std::int64_t>(run.Last - run.First);
        for (std::uint32_t f = 0; f < folders_.size(); ++f) {
            if (byFolder[f].empty())
                continue;
            std::unordered_map<std::string_view, std::size_t> wanted;
            std::vector<std::string> ids;
            for (const std::size_t k : byFolder[f]) {
                // The keys are views into the identifier pool, which is not modified during Rows,
                // so they stay valid while the map is used.
                wanted.emplace(IdOf(items_[k]), k);
                ids.emplace_back(IdOf(items_[k]));
            }
            store_.ReadItems(folders_[f].FolderId, ids, [&](const TMailMessage& message) {
                // Messages may arrive in any order, so they are matched back to their item by
                // identifier; items the store no longer has are simply absent from read.
                if (const auto found = wanted.find(message.Id); found != wanted.end())
                    read.insert_or_assign(found->second, Row(folders_[f], message));
                ++progress_.Bar.Position;
                progress_.Tick("");
            });
        }

        std::vector<TMailRowResult> rows;
        std::int32_t group = 0;
        // Rows of a run get group + 1, and the number only advances when at least two rows
        // survive. For example, if runs A, B and C lose one mail each and keep 2, 1 and 2 rows, A
        // becomes group 1, B is dropped, and C becomes group 2, so groups stay consecutive from 1.
        for (const TRun& run : runs) {
            const std::size_t groupStart = rows.size();
            for (std::size_t k = run.First; k < run.Last; ++k)
                if (const auto found = read.find(k); found != read.end()) {
                    // Moving out of the map is safe because each item index belongs to exactly one
                    // run.
                    rows.push_back(std::move(found->second));
                    rows.back().Group = group + 1;
                }
            if (rows.size() - groupStart >= 2)
                ++group;
            else
                rows.resize(groupStart);
        }
        return rows;
    }

    std::string_view IdOf(const TMailItem& item) const { return std::string_view(ids_.c_str() + item.Id); }

    // The subject and body digest come from the re-read message, not from the gathered digests.
    static TMailRowResult Row(const TMailFolder& folder, const TMailMessage& message)
    {
        TMailRowResult row;
        row.Subject = message.Subject;
        row.BodyDigest = MailTextDigest(message.Body);
        row.FolderPath = folder.Path;
        row.FolderId = folder.FolderId;
        row.SenderAddress = message.Sender;
        row.RecipientAddress = message.Recipient;
        row.ReceivedTime = message.ReceivedTime;
        row.EntryID = message.Id;
        return row;
    }

    TMailStore& store_;
    const std::vector<TMailFolder>& folders_;
    const TMailCriteria criteria_;
    TProgress& progress_;
    std::vector<TMailItem> items_;
    std::string ids_; // the identifiers, each ended by a NUL
};

} // namespace

TMd5Digest MailTextDigest(const std::string& text)
{
    // MD5 alone: a file's checksum pair would add a CRC nobody reads, twice per mail.
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    // A one-shot MD5 through EVP; if EVP_Digest fails, ECoreError with Md5Unavailable is thrown
    // instead of returning a zeroed digest.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw ECoreError(TErrorCode::Md5Unavailable, {});
    return TMd5Digest(digest);
}

std::vector<TMailRowResult> SearchMail(TMailStore& store, const std::vector<TMailFolder>& folders,
                                       const TMailCriteria& criteria, TProgress& progress)
{
    try {
        // The search object lives only for this call, so its pool and items are freed when the
        // rows are returned.
        return TMailSearch(store, folders, criteria, progress).Run();
    } catch (const EMyStop&) {
        throw;
    } catch (const EMyHalt&) {
        throw;
    } catch (const EMailError&) {
        throw;
    } catch (const std::exception& error) {
        throw EMailSearchFailed(TCodedText::Of(error));
    }
}

} // namespace ts
