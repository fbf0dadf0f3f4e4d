#include "mail/MailSearch.h"

#include "engine/Checksums.h"
#include "engine/Progress.h"
#include "shell/Diverse.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ts {

namespace {

// All that is kept of one mail while gathering.
struct TMailItem {
    TMd5Digest SubjectHash;
    TMd5Digest BodyHash;
    std::uint32_t Folder = 0; // into the chosen folders
    std::uint32_t Id = 0;     // offset of the identifier in the pool
};

TMd5Digest Md5Of(const std::string& text)
{
    TChecksumPair checksums;
    checksums.Update(text.data(), text.size());
    return checksums.Finish().MD5;
}

class TMailSearch {
public:
    TMailSearch(TMailStore& store, const std::vector<TMailFolder>& folders, const TMailCriteria& criteria,
                TProgress& progress)
        : store_(store), folders_(folders), criteria_(criteria), progress_(progress)
    {
    }

    std::vector<TMailRowResult> Run()
    {
        progress_.Bar = TProgressBar{};
        for (const TMailFolder& folder : folders_)
            progress_.Bar.Maximum += store_.CountItems(folder.FolderId);
        progress_.Tick("");
        Gather();
        progress_.Tick("");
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
                item.BodyHash = Md5Of(message.Body);
                item.SubjectHash = Md5Of(message.Subject);
                item.Folder = f;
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
        if (criteria_.CompareSubject && a.SubjectHash != b.SubjectHash)
            return a.SubjectHash < b.SubjectHash ? -1 : 1;
        if (criteria_.CompareBody && a.BodyHash != b.BodyHash)
            return a.BodyHash < b.BodyHash ? -1 : 1;
        return 0;
    }

    // Every run of two or more equal mails is a group; its texts are read again. A mail
    // gone meanwhile is left out, and so is a group left with fewer than two.
    std::vector<TMailRowResult> Rows()
    {
        std::vector<TMailRowResult> rows;
        progress_.Bar = TProgressBar{0, static_cast<std::int64_t>(items_.size()), 0};
        std::int32_t group = 0;
        for (std::size_t first = 0; first < items_.size();) {
            std::size_t last = first + 1;
            while (last < items_.size() && Compare(items_[first], items_[last]) == 0)
                ++last;
            if (last - first >= 2) {
                const std::size_t groupStart = rows.size();
                for (std::size_t k = first; k < last; ++k) {
                    if (auto row = ReadRow(items_[k], group + 1))
                        rows.push_back(std::move(*row));
                    progress_.Tick("");
                }
                if (rows.size() - groupStart >= 2)
                    ++group;
                else
                    rows.resize(groupStart);
            }
            progress_.Bar.Position = static_cast<std::int64_t>(last);
            progress_.Tick("");
            first = last;
        }
        return rows;
    }

    std::optional<TMailRowResult> ReadRow(const TMailItem& item, std::int32_t group)
    {
        const TMailFolder& folder = folders_[item.Folder];
        TMailMessage message;
        try {
            message = store_.ReadItem(folder.FolderId, std::string(ids_.c_str() + item.Id));
        } catch (const EMailItemGone&) {
            return std::nullopt;
        }
        TMailRowResult row;
        row.Subject = std::move(message.Subject);
        row.Body = std::move(message.Body);
        row.FolderPath = folder.Path;
        row.FolderId = folder.FolderId;
        row.Group = group;
        row.SenderAddress = std::move(message.Sender);
        row.RecipientAddress = std::move(message.Recipient);
        row.ReceivedTime = message.ReceivedTime;
        row.EntryID = std::move(message.Id);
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

std::vector<TMailRowResult> SearchMail(TMailStore& store, const std::vector<TMailFolder>& folders,
                                       const TMailCriteria& criteria, TProgress& progress)
{
    try {
        return TMailSearch(store, folders, criteria, progress).Run();
    } catch (const EMyStop&) {
        throw;
    } catch (const EMyHalt&) {
        throw;
    } catch (const EMailError&) {
        throw;
    } catch (const std::exception& error) {
        throw EMailSearchFailed(error.what());
    }
}

} // namespace ts
