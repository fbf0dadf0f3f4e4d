#include "media/ArchiveReader.h"

#include "engine/SearchMethods.h"
#include "shell/Diverse.h"
#include "media/KeyringStore.h"

#include <archive.h>
#include <archive_entry.h>

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

namespace ts::arc {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

struct TArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveFree>;

// libarchive converts stored names to the thread's locale charset, so RAR 4
// Unicode names are lost under "C". Switch this thread's character type to UTF-8
// for the call when it is not UTF-8 already; other threads are untouched.
class TUtf8Names {
public:
    TUtf8Names()
    {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
            return;
        const locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
        if (base == static_cast<locale_t>(0))
            return;
        utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (utf8_ == static_cast<locale_t>(0)) {
            freelocale(base);
            return;
        }
        previous_ = uselocale(utf8_);
    }
    ~TUtf8Names()
    {
        if (utf8_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    TUtf8Names(const TUtf8Names&) = delete;
    TUtf8Names& operator=(const TUtf8Names&) = delete;

private:
    locale_t utf8_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

std::atomic<TSecretStore*> passwordStore{nullptr};

std::string ArchivePassword()
{
    static TKeyringStore keyring;
    TSecretStore* store = passwordStore.load();
    const auto text = [](std::string_view view) { return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size())); };
    return ReadSecretValue(store ? *store : keyring, text(kArchivePasswordName), text(kArchivePasswordDefault))
        .toStdString();
}

enum class EFormats { ZipSeekableOnly, ZipAndRar };

// Only ZIP and RAR readers and no filters, so that e.g. a tar named ".zip" is not
// opened. Nothing when the file cannot be opened as one of them.
TArchivePtr OpenArchive(const std::string& path, EFormats formats, const std::string& password)
{
    TArchivePtr a(archive_read_new());
    if (!a)
        return {};
    if (formats == EFormats::ZipSeekableOnly) {
        archive_read_support_format_zip_seekable(a.get());
    } else {
        // Seekable and streamable: the streamable reader still lists the members
        // before the damage when the central directory is lost.
        archive_read_support_format_zip(a.get());
        archive_read_support_format_rar(a.get());
        archive_read_support_format_rar5(a.get());
    }
    if (!password.empty())
        archive_read_add_passphrase(a.get(), password.c_str());
    if (archive_read_open_filename(a.get(), path.c_str(), kBlockSize) != ARCHIVE_OK)
        return {};
    return a;
}

bool IsRarFormat(int format)
{
    const int base = format & ARCHIVE_FORMAT_BASE_MASK;
    return base == ARCHIVE_FORMAT_RAR || base == ARCHIVE_FORMAT_RAR_V5;
}

// The member an entry makes, if any. RAR folders and hard links can come as
// zero-length regular files, hence the size rule for RAR only.
std::optional<TArcItem> MemberOf(archive* a, archive_entry* entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr
        || archive_entry_hardlink_utf8(entry) != nullptr)
        return std::nullopt;
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr)
        name = archive_entry_pathname(entry);
    if (name == nullptr || *name == '\0')
        return std::nullopt;
    const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (size == 0 && IsRarFormat(archive_format(a)))
        return std::nullopt;
    return TArcItem{name, size};
}

// Calls onMember(position, item, entry) for each member until it returns false.
// A header that fails ends the walk: what follows damage cannot be trusted. False
// only when a header failed.
template <class TOnMember>
bool ForEachMember(archive* a, TOnMember&& onMember)
{
    archive_entry* entry = nullptr;
    std::size_t position = 0;
    for (;;) {
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            return true;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return false;
        const std::optional<TArcItem> item = MemberOf(a, entry);
        if (item && !onMember(position++, *item, entry))
            return true;
    }
}

} // namespace

void SetPasswordStore(TSecretStore* store)
{
    passwordStore.store(store);
}

bool CarriesZipArchive(const std::string& path)
{
    // Self-extracting: only the seekable reader finds a ZIP behind a program stub.
    const TArchivePtr a = OpenArchive(path, EFormats::ZipSeekableOnly, {});
    if (!a)
        return false;
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

TArcListing ListArchiveMembers(const std::string& path)
{
    const TUtf8Names utf8Names;
    TArcListing listing;
    // Opened as for reading, password included, so both walks see the same entries.
    const TArchivePtr a = OpenArchive(path, EFormats::ZipAndRar, ArchivePassword());
    if (!a) {
        listing.State = TArcListing::TState::NotOpened;
        return listing;
    }
    const bool whole = ForEachMember(a.get(), [&listing](std::size_t, const TArcItem& item, archive_entry*) {
        listing.Members.push_back(item);
        return true;
    });
    if (!whole)
        listing.State = TArcListing::TState::InPart;
    return listing;
}

void ReadArchiveMembers(const std::string& path, TMemberSink& sink)
{
    const TUtf8Names utf8Names;
    const TArchivePtr a = OpenArchive(path, EFormats::ZipAndRar, ArchivePassword());
    if (!a)
        return;
    std::vector<char> buffer(kBlockSize);
    ForEachMember(a.get(), [&](std::size_t position, const TArcItem& item, archive_entry* entry) {
        if (sink.Cancelled())
            return false;
        sink.Begin(position, item);
        std::int64_t delivered = 0;
        la_ssize_t got = 0;
        // archive_read_data fills sparse gaps, so the bytes are the file as stored.
        while ((got = archive_read_data(a.get(), buffer.data(), buffer.size())) > 0) {
            sink.Data(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)));
            delivered += got;
            if (sink.Cancelled()) {
                sink.End(false);
                return false;
            }
        }
        // A damaged RAR 4 entry or an encrypted RAR 5 one (never flagged) can end
        // short without an error, so the byte count must match too.
        const bool sized = archive_entry_size_is_set(entry) != 0;
        sink.End(got == 0 && (!sized || delivered == archive_entry_size(entry)));
        return true;
    });
}

} // namespace ts::arc
