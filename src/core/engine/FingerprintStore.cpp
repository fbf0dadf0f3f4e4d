/*
 * Keeps a per-user SQLite cache of what earlier searches read from files (partial and whole
 * hashes, image signatures, music tags, CRC and MD5), keyed by device and inode and valid only
 * while size, modified and changed times still match. The constructor creates the folders, then
 * OpenChecked and Open check that the file is ours, switch on the write-ahead log, and create or
 * upgrade the schema; a damaged or foreign file is renamed aside and a fresh one opened. Find
 * reads one entry; FindAll wraps many Finds in one read transaction. Put queues writes in memory,
 * and Flush writes the queue in one transaction through an upsert that keeps stored parts a write
 * does not give. Every SQLite failure ends in Fail, which sets the file aside on damage, drops the
 * queue when the store is busy, and otherwise warns once and closes the store.
 */
#include "engine/FingerprintStore.h"

#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <tuple>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ts {

namespace {

// "TSFP": tells our stores from other SQLite files.
constexpr std::int64_t kApplicationId = 0x54534650;
// Open accepts only this version and kSchemaWithoutChecksums; CreateSchema and AddChecksumColumns
// write it to user_version.
constexpr std::int64_t kSchemaVersion = 2;
// Version 1 lacked Code and MD5; its entries are kept.
constexpr std::int64_t kSchemaWithoutChecksums = 1;
// Another search writing a batch holds the lock for a moment; one that holds it longer
// is not waited for.
constexpr int kBusyMilliseconds = 5000;
// Writes wait in memory up to this many entries.
constexpr std::size_t kWaitingLimit = 4096;
// A hit refreshes its last-seen day at most once a day: a search of unchanged files
// then writes nothing.
constexpr std::int64_t kSeenRefresh = 24 * 60 * 60;
// One int64 for the CRC, then Mean and Count as int64 for each cell. Find takes only image blobs
// of exactly this size, so blobs written under another grid size are ignored rather than misread.
constexpr std::size_t kImageBlob = (1 + 2 * TDataImage::kColumns * TDataImage::kRows) * sizeof(std::int64_t);

// UNIQUE(device, inode) is the conflict target of kPut's upsert. The index on seen serves Prune's
// age select and its oldest-first delete. Parts are nullable because an entry holds only what was
// read.
const char* const kCreate = R"(
CREATE TABLE fingerprints(
  device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,
  modified INTEGER NOT NULL, changed INTEGER NOT NULL, seen INTEGER NOT NULL,
  partial INTEGER, whole BLOB, image BLOB,
  tagged INTEGER, title TEXT, artist TEXT, album TEXT, duration REAL, bitrate REAL,
  code INTEGER, md5 TEXT,
  UNIQUE(device, inode));
CREATE INDEX fingerprints_seen ON fingerprints(seen);
)";

// Find reads the columns by position (0 is size, 14 is md5), so this order must match it. Size and
// times are not in the WHERE clause: Find fetches a stale entry and then rejects it.
const char* const kFind = "SELECT size, modified, changed, seen, partial, whole, image, tagged, title, artist, "
                          "album, duration, bitrate, code, md5 FROM fingerprints WHERE device = ?1 AND inode = ?2";

// Parts not given keep what the entry holds while its key is the same.
#define TS_SAME "(size = excluded.size AND modified = excluded.modified AND changed = excluded.changed)"
// All six tag columns test tagged. With the same key and no tag given, each keeps its stored
// value. Otherwise each takes the new value, and these are all NULL when tagged is NULL, so a
// changed file loses its old tag.
#define TS_KEEP_TAG(column) \
    column " = CASE WHEN " TS_SAME " AND excluded.tagged IS NULL THEN " column " ELSE excluded." column " END"
// With the same key, coalesce keeps a stored part wherever the new one is NULL; with a changed
// key, the new values replace it, NULLs included. Code follows md5 and is kept only when no md5 is
// given. Seen is always updated, so a Put of an empty TFingerprint under an unchanged key
// refreshes only the last-seen day.
const char* const kPut =
    "INSERT INTO fingerprints(device, inode, size, modified, changed, seen, partial, whole, image, tagged, title, "
    "artist, album, duration, bitrate, code, md5) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17) "
    "ON CONFLICT(device, inode) DO UPDATE SET "
    "partial = CASE WHEN " TS_SAME " THEN coalesce(excluded.partial, partial) ELSE excluded.partial END, "
    "whole = CASE WHEN " TS_SAME " THEN coalesce(excluded.whole, whole) ELSE excluded.whole END, "
    "image = CASE WHEN " TS_SAME " THEN coalesce(excluded.image, image) ELSE excluded.image END, "
    "code = CASE WHEN " TS_SAME " AND excluded.md5 IS NULL THEN code ELSE excluded.code END, "
    "md5 = CASE WHEN " TS_SAME " THEN coalesce(excluded.md5, md5) ELSE excluded.md5 END, "
    TS_KEEP_TAG("tagged") ", " TS_KEEP_TAG("title") ", " TS_KEEP_TAG("artist") ", " TS_KEEP_TAG("album") ", "
    TS_KEEP_TAG("duration") ", " TS_KEEP_TAG("bitrate") ", "
    "size = excluded.size, modified = excluded.modified, changed = excluded.changed, seen = excluded.seen";
#undef TS_KEEP_TAG
#undef TS_SAME

// Masks to the primary result code, so extended variants of corrupt and not-a-database also count
// as damage.
bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The default Clock: seconds since the epoch, the unit of the seen column and of kSeenRefresh.
std::int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// SQLite integers are signed 64-bit, so values of 2^63 and above are stored as negatives; casting
// back to unsigned, as Prune does for devices, gives the same bits.
std::int64_t AsStored(std::uint64_t value)
{
    return static_cast<std::int64_t>(value);
}

// Layout: the CRC, then Mean and Count for each cell, column by column. The int64 values are
// copied as raw bytes in host byte order.
std::vector<unsigned char> ImageBlob(const TDataImage& image)
{
    std::vector<std::int64_t> values{image.CRC};
    for (const auto& column : image.Cells)
        for (const TDataImage::TCell& cell : column) {
            values.push_back(cell.Mean);
            values.push_back(cell.Count);
        }
    std::vector<unsigned char> blob(kImageBlob);
    std::memcpy(blob.data(), values.data(), blob.size());
    return blob;
}

// The caller must supply at least kImageBlob bytes; Find checks the blob size first. Cells are
// filled in the same order ImageBlob wrote them.
TDataImage ImageFromBlob(const void* data)
{
    std::array<std::int64_t, kImageBlob / sizeof(std::int64_t)> values{};
    std::memcpy(values.data(), data, kImageBlob);
    TDataImage image;
    image.CRC = values[0];
    std::size_t next = 1;
    for (auto& column : image.Cells)
        for (TDataImage::TCell& cell : column) {
            cell.Mean = values[next++];
            cell.Count = values[next++];
        }
    return image;
}

// A missing file counts as 0 bytes, so a store without a log adds nothing for it.
std::int64_t FileBytes(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Creates the missing folders above the file, each 0700.
void MakeParentFolders(const std::string& path)
{
    // The search starts at 1 so that the root slash gives no empty name. For "/a/b/f.db" it makes
    // "/a" and then "/a/b". The last part, the file itself, is never made, because no slash
    // follows it. Folders that already exist are passed over.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            throw EFingerprintStoreError(TErrorCode::FingerprintFolderFailed, {folder, std::strerror(errno)});
    }
}

// "20240531-183005"; a number follows when that name is taken.
std::string AsideName(const std::string& path)
{
    // Uses local time. While the name exists, the loop adds -2, -3 and so on.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".damaged-" + stamp;
    for (int n = 2; access(name.c_str(), F_OK) == 0; ++n)
        name = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

// A call into SQLite failed with this result code.
struct TSqliteError {
    // The primary result code, since extended codes are switched off on the connection.
    int Code;
};

// The open failed in a way that a new file mends.
struct TDamaged {
    // Carried into SetAside's warning as the reason the file was moved.
    TCodedText Reason;
};

} // namespace

// Owns one prepared statement. The persistent hint suits kFind and kPut, which are reused for
// every entry. On a failed prepare the handle is finalized before throwing, since finalizing a
// null handle does nothing.
class TFingerprintStore::TStatement {
public:
    TStatement(sqlite3* db, const char* sql)
    {
        const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
        if (code != SQLITE_OK) {
            sqlite3_finalize(statement_);
            throw TSqliteError{code};
        }
    }
    ~TStatement() { sqlite3_finalize(statement_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt* Get() const { return statement_; }
    // clear_bindings sets every parameter back to NULL. Flush relies on this: a part the next
    // entry lacks is bound as NULL, which the upsert reads as "not given".
    void Reset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Gives one slot per index, in the same order, so FindAll's position maps back to indexes[k]. A
// slot stays empty when the stamp is unknown (a record loaded from a result file), for an archive
// member, or when the changed time is 0.
std::vector<std::optional<TFingerprintKey>> FingerprintKeysOf(const TUseFileList& list,
                                                               std::span<const std::int32_t> indexes)
{
    std::vector<std::optional<TFingerprintKey>> keys(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const std::int32_t index = indexes[k];
        const TUseFileProperty& record = list[index];
        const std::int64_t changedNs = list.ChangedNs(index);
        if (record.Stamp.Known() && !record.IsArchiveMember(index) && changedNs != 0)
            keys[k] = TFingerprintKey{record.Stamp.Device, record.Stamp.Inode, record.Item.Size,
                                      record.Stamp.ModifiedNs, changedNs};
    }
    return keys;
}

// Counts each record once, however many of its parts came from the store.
void CountTakenFromStore(TUseFileProperty& record, TProgress& progress)
{
    if (!record.TakenFromStore)
        ++progress.FromStore;
    record.TakenFromStore = true;
}

// XDG_CACHE_HOME is used only when it is absolute; otherwise HOME/.cache is used. When neither is
// set and absolute, there is no folder and an error is thrown.
std::string DefaultFingerprintFile()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache != nullptr && cache[0] == '/')
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        folder = std::string(home) + "/.cache";
    else
        throw EFingerprintStoreError(TErrorCode::FingerprintNoCacheFolder, {});
    return folder + "/twinsifter/fingerprints.db";
}

std::string FingerprintFileOf(const TFingerprintOptions& options)
{
    return options.File.empty() ? DefaultFingerprintFile() : options.File;
}

// The main file plus its write-ahead log; the shared-memory file is not counted.
std::int64_t FingerprintFileBytes(const std::string& path)
{
    return FileBytes(path) + FileBytes(path + "-wal");
}

// Collects the device numbers of the current mounts. Prune ages out only entries on these devices,
// so entries of disks that are not mounted survive until the size limit reaches them. Lines that
// do not parse are skipped.
std::vector<std::uint64_t> MountedDevices()
{
    std::vector<std::uint64_t> devices;
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // "36 35 98:0 /mnt1 /mnt2 ...": the third field is major:minor.
        std::istringstream fields(line);
        std::string id, parent, numbers;
        unsigned major = 0, minor = 0;
        if (fields >> id >> parent >> numbers && std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) == 2)
            devices.push_back(makedev(major, minor));
    }
    return devices;
}

// Clock starts as SystemSeconds and can be replaced. Folder errors and non-damage open errors
// propagate. Only damage leads to SetAside, and the constructor throws when even a fresh file
// cannot be opened.
TFingerprintStore::TFingerprintStore(std::string path, TWarn warn)
    : Clock(SystemSeconds), path_(std::move(path)), warn_(std::move(warn))
{
    MakeParentFolders(path_);
    try {
        OpenChecked();
    } catch (const TDamaged& damaged) {
        SetAside(damaged.Reason);
        if (!Usable())
            throw EFingerprintStoreError(TErrorCode::FingerprintCannotStart, {path_});
    }
}

TFingerprintStore::~TFingerprintStore()
{
    Close();
}

// Statements are finalized before the connection is closed, so that close_v2 does not have to
// leave the connection open for them.
void TFingerprintStore::Close()
{
    find_.reset();
    put_.reset();
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TFingerprintStore::Execute(const char* sql)
{
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        throw TSqliteError{code};
}

// Returns the first column of the first row, or 0 when there is no row. It serves any one-value
// query; min(seen) of an empty table is NULL, and SQLite reads that as 0.
std::int64_t TFingerprintStore::PragmaValue(const char* sql)
{
    const TStatement statement(db_, sql);
    const int code = sqlite3_step(statement.Get());
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        throw TSqliteError{code};
    return code == SQLITE_ROW ? sqlite3_column_int64(statement.Get(), 0) : 0;
}

void TFingerprintStore::OpenChecked()
{
    // NOMUTEX gives the connection no mutex of its own, so only one thread at a time may use it.
    const int opened = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        Close();
        if (IsDamage(opened))
            throw TDamaged{TCodedText::Own(message)};
        throw EFingerprintStoreError(TErrorCode::FingerprintCannotOpen, {path_, message});
    }
    // With extended codes off, result codes arrive as primary codes, which Fail and IsDamage
    // compare against.
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    try {
        Open();
    } catch (const TDamaged&) {
        Close();
        throw;
    } catch (const TSqliteError& error) {
        const int code = error.Code;
        const std::string message = sqlite3_errstr(code);
        Close();
        // A plain SQLITE_ERROR during setup also counts as damage, so the file is set aside
        // instead of the store failing to start.
        if (IsDamage(code) || code == SQLITE_ERROR)
            throw TDamaged{TCodedText::Own(message)};
        throw EFingerprintStoreError(TErrorCode::FingerprintCannotOpen, {path_, message});
    }
}

void TFingerprintStore::Open()
{
    // Read before anything is written: a foreign file is set aside as it was.
    const auto foreign = [this] {
        const std::int64_t version = PragmaValue("PRAGMA user_version");
        return PragmaValue("PRAGMA application_id") != kApplicationId
            || (version != kSchemaVersion && version != kSchemaWithoutChecksums);
    };
    const auto empty = [this] { return PragmaValue("SELECT count(*) FROM sqlite_master") == 0; };
    if (!empty() && foreign())
        throw TDamaged{{TErrorCode::FingerprintForeign, {}}};
    // Takes effect only in a new file, and only before the log is switched on.
    Execute("PRAGMA auto_vacuum = INCREMENTAL");
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    // Truncates the log back to 8 MiB after checkpoints.
    Execute("PRAGMA journal_size_limit = 8388608");
    if (empty()) {
        // IMMEDIATE takes the write lock at once, so two searches that find the file empty at the
        // same time take turns. The busy timeout covers the wait.
        Execute("BEGIN IMMEDIATE");
        try {
            // Another search may have created it meanwhile.
            if (empty()) {
                CreateSchema();
            } else if (foreign()) {
                // The TDamaged thrown next escapes the TSqliteError handler, so the transaction is
                // rolled back here.
                Execute("ROLLBACK");
                throw TDamaged{{TErrorCode::FingerprintForeign, {}}};
            }
            Execute("COMMIT");
        } catch (const TSqliteError&) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    if (PragmaValue("PRAGMA user_version") == kSchemaWithoutChecksums)
        AddChecksumColumns();
    Prepare();
}

// Upgrades version 1 in place. Existing rows keep their other parts and get NULL code and md5.
void TFingerprintStore::AddChecksumColumns()
{
    Execute("BEGIN IMMEDIATE");
    try {
        // Another search may have added them meanwhile.
        if (PragmaValue("PRAGMA user_version") == kSchemaWithoutChecksums) {
            Execute("ALTER TABLE fingerprints ADD COLUMN code INTEGER");
            Execute("ALTER TABLE fingerprints ADD COLUMN md5 TEXT");
            Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        Execute("COMMIT");
    } catch (const TSqliteError&) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TFingerprintStore::CreateSchema()
{
    Execute(kCreate);
    Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

// Must follow AddChecksumColumns: both statements name code and md5, and preparing them fails on a
// version 1 table.
void TFingerprintStore::Prepare()
{
    find_ = std::make_unique<TStatement>(db_, kFind);
    put_ = std::make_unique<TStatement>(db_, kPut);
}

// Queued writes belong to the old file and are dropped. If the rename fails, the store stays
// closed and no reopen is tried. warned_ stops Fail from warning again later, and any failure of
// the fresh open leaves the store closed.
void TFingerprintStore::SetAside(const TCodedText& reason)
{
    Close();
    waiting_.clear();
    const std::string aside = AsideName(path_);
    const bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    // The log belongs to the file set aside; a new file must not replay it.
    std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
    // The shared-memory index is rebuilt by SQLite, so it is removed rather than moved.
    std::remove((path_ + "-shm").c_str());
    if (warn_)
        warn_(moved ? TCodedText::Because(TErrorCode::FingerprintSetAside, {path_, aside}, reason)
                    : TCodedText::Because(TErrorCode::FingerprintUnusable, {path_}, reason));
    warned_ = true;
    if (!moved)
        return;
    try {
        OpenChecked();
    } catch (const TDamaged&) {
        Close();
    } catch (const EFingerprintStoreError&) {
        Close();
    }
}

// An open transaction is rolled back first. Damage sets the file aside. Busy or locked gives up
// only the queued writes and keeps the store open, so the search goes on without caching them. Any
// other code warns once and closes the store. On every path the queue ends empty.
void TFingerprintStore::Fail(int code)
{
    if (db_ != nullptr && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (IsDamage(code)) {
        SetAside(TCodedText::Own(sqlite3_errstr(code)));
        return;
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
        waiting_.clear();
        return;
    }
    if (warn_ && !warned_)
        warn_({TErrorCode::FingerprintFailed, {path_, sqlite3_errstr(code)}});
    warned_ = true;
    Close();
    waiting_.clear();
}

// Finds the entry by device and inode. No row, or a row whose size, modified or changed time
// differs, gives nothing. Only parts that are stored, and of the expected blob size, are filled
// in. The statement is reset before any refresh Put so its read is finished.
std::optional<TFingerprint> TFingerprintStore::Find(const TFingerprintKey& key)
{
    if (!Usable())
        return std::nullopt;
    sqlite3_stmt* statement = find_->Get();
    sqlite3_bind_int64(statement, 1, AsStored(key.Device));
    sqlite3_bind_int64(statement, 2, AsStored(key.Inode));
    const int code = sqlite3_step(statement);
    if (code != SQLITE_ROW) {
        find_->Reset();
        if (code != SQLITE_DONE)
            Fail(code);
        return std::nullopt;
    }
    const auto integer = [statement](int column) { return sqlite3_column_int64(statement, column); };
    const auto present = [statement](int column) { return sqlite3_column_type(statement, column) != SQLITE_NULL; };
    const auto text = [statement](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(value != nullptr ? value : "");
    };
    // A stale entry stays in the table until a Put under the new key replaces its parts.
    if (integer(0) != key.Size || integer(1) != key.ModifiedNs || integer(2) != key.ChangedNs) {
        find_->Reset();
        return std::nullopt;
    }
    const std::int64_t seen = integer(3);
    TFingerprint found;
    if (present(4))
        found.Partial = static_cast<std::uint64_t>(integer(4));
    // The whole hash is two uint64 values written raw by Flush; blobs of any other size are
    // ignored.
    if (present(5) && sqlite3_column_bytes(statement, 5) == 16) {
        std::array<std::uint64_t, 2> whole{};
        std::memcpy(whole.data(), sqlite3_column_blob(statement, 5), sizeof whole);
        found.Whole = {whole[0], whole[1]};
    }
    if (present(6) && sqlite3_column_bytes(statement, 6) == static_cast<int>(kImageBlob))
        found.Image = ImageFromBlob(sqlite3_column_blob(statement, 6));
    if (present(7)) {
        found.Tag = TMusicTag{text(8), text(9), text(10), sqlite3_column_double(statement, 11),
                              sqlite3_column_double(statement, 12)};
    }
    // Checksums need both a code and an md5 text that parses as a digest.
    if (present(13))
        if (const std::optional<TMd5Digest> md5 = TMd5Digest::FromText(text(14)))
            found.Checksums = TContentChecksums{static_cast<std::int32_t>(integer(13)), *md5};
    find_->Reset();
    // Example: with Clock 1,000,000 and seen 900,000, 900,000 is below 913,600, so an empty Put is
    // queued. The upsert then changes only seen and keeps every part.
    if (seen < Clock() - kSeenRefresh)
        Put(key, TFingerprint());
    return found;
}

// The deferred BEGIN holds one read for all look-ups. reading_ keeps the refresh Puts from Find
// from flushing inside it; they wait for the flush after COMMIT. The loop stops early once a
// failure leaves the store unusable.
void TFingerprintStore::FindAll(std::span<const std::optional<TFingerprintKey>> keys,
                                const std::function<void(std::size_t, const TFingerprint&)>& found)
{
    // Without it every look-up takes and drops the store's shared locks.
    if (!Usable() || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    reading_ = true;
    for (std::size_t k = 0; k < keys.size() && Usable(); ++k)
        if (keys[k])
            if (const std::optional<TFingerprint> entry = Find(*keys[k]))
                found(k, *entry);
    reading_ = false;
    if (Usable())
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (waiting_.size() >= kWaitingLimit)
        Flush();
}

// Copies the given parts into the queue; an image is turned into its blob now, so the TDataImage
// need not live until Flush.
void TFingerprintStore::Put(const TFingerprintKey& key, TFingerprint values)
{
    if (!Usable())
        return;
    TWaiting& entry = waiting_.emplace_back();
    entry.Key = key;
    entry.Partial = values.Partial;
    entry.Whole = values.Whole;
    entry.Checksums = values.Checksums;
    if (values.Image)
        entry.Image = ImageBlob(*values.Image);
    if (values.Tag)
        entry.Tag = std::make_unique<TMusicTag>(std::move(*values.Tag));
    if (waiting_.size() >= kWaitingLimit && !reading_)
        Flush();
}

// Writes the whole queue in one write transaction, so one search takes the lock once per batch.
void TFingerprintStore::Flush()
{
    if (!Usable() || waiting_.empty())
        return;
    // In key order the rows go to neighbouring pages of the key's b-tree. Stable: of
    // two writes of one node, the later still wins.
    std::stable_sort(waiting_.begin(), waiting_.end(), [](const TWaiting& a, const TWaiting& b) {
        // Sorting only by device and inode keeps queued writes for the same file in their order,
        // because the sort is stable.
        return std::tie(a.Key.Device, a.Key.Inode) < std::tie(b.Key.Device, b.Key.Inode);
    });
    try {
        Execute("BEGIN IMMEDIATE");
        const std::int64_t now = Clock();
        sqlite3_stmt* statement = put_->Get();
        for (const TWaiting& entry : waiting_) {
            const TFingerprintKey& key = entry.Key;
            sqlite3_bind_int64(statement, 1, AsStored(key.Device));
            sqlite3_bind_int64(statement, 2, AsStored(key.Inode));
            sqlite3_bind_int64(statement, 3, key.Size);
            sqlite3_bind_int64(statement, 4, key.ModifiedNs);
            sqlite3_bind_int64(statement, 5, key.ChangedNs);
            sqlite3_bind_int64(statement, 6, now);
            // Parts left unbound are NULL after the previous Reset, and the upsert keeps the
            // stored part for them.
            if (entry.Partial)
                sqlite3_bind_int64(statement, 7, AsStored(*entry.Partial));
            if (entry.Whole) {
                const std::array<std::uint64_t, 2> whole{entry.Whole->first, entry.Whole->second};
                // whole is a local array, so SQLite must copy it; the image blob and tag strings
                // live in the entry until the step, so they are bound as static.
                sqlite3_bind_blob(statement, 8, whole.data(), sizeof whole, SQLITE_TRANSIENT);
            }
            if (!entry.Image.empty())
                sqlite3_bind_blob(statement, 9, entry.Image.data(), static_cast<int>(entry.Image.size()), SQLITE_STATIC);
            if (entry.Tag) {
                const TMusicTag& tag = *entry.Tag;
                sqlite3_bind_int(statement, 10, 1);
                sqlite3_bind_text(statement, 11, tag.SongName.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(statement, 12, tag.Artist.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(statement, 13, tag.Album.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(statement, 14, tag.Duration);
                sqlite3_bind_double(statement, 15, tag.BitRate);
            }
            if (entry.Checksums) {
                sqlite3_bind_int(statement, 16, entry.Checksums->Code);
                // Text returns a temporary string, so SQLite copies it.
                sqlite3_bind_text(statement, 17, entry.Checksums->MD5.Text().c_str(), -1, SQLITE_TRANSIENT);
            }
            const int code = sqlite3_step(statement);
            put_->Reset();
            if (code != SQLITE_DONE)
                throw TSqliteError{code};
        }
        Execute("COMMIT");
        // The queue is cleared only after COMMIT. On failure, Fail rolls back and also empties the
        // queue.
        waiting_.clear();
    } catch (const TSqliteError& error) {
        const int code = error.Code;
        Fail(code);
    }
}

// Counts pages in use, times the page size; free pages awaiting vacuum are not counted.
std::int64_t TFingerprintStore::UsedBytes()
{
    return (PragmaValue("PRAGMA page_count") - PragmaValue("PRAGMA freelist_count")) * PragmaValue("PRAGMA page_size");
}

// Flushes first so queued entries are counted. MaxAgeDays of 0 or less turns age pruning off. Age
// pruning gathers rowids first and deletes them afterwards, so no delete runs while the select is
// still stepping.
void TFingerprintStore::Prune(const TFingerprintLimits& limits, const std::vector<std::uint64_t>& mounted)
{
    Flush();
    if (!Usable())
        return;
    try {
        Execute("BEGIN IMMEDIATE");
        if (limits.MaxAgeDays > 0) {
            std::vector<std::int64_t> old;
            {
                const TStatement select(db_, "SELECT rowid, device FROM fingerprints WHERE seen < ?1");
                sqlite3_bind_int64(select.Get(), 1, Clock() - std::int64_t{limits.MaxAgeDays} * 24 * 60 * 60);
                int code = SQLITE_ROW;
                while ((code = sqlite3_step(select.Get())) == SQLITE_ROW) {
                    const auto device = static_cast<std::uint64_t>(sqlite3_column_int64(select.Get(), 1));
                    if (std::find(mounted.begin(), mounted.end(), device) != mounted.end())
                        old.push_back(sqlite3_column_int64(select.Get(), 0));
                }
                if (code != SQLITE_DONE)
                    throw TSqliteError{code};
            }
            const TStatement remove(db_, "DELETE FROM fingerprints WHERE rowid = ?1");
            for (const std::int64_t row : old) {
                sqlite3_bind_int64(remove.Get(), 1, row);
                const int code = sqlite3_step(remove.Get());
                sqlite3_reset(remove.Get());
                if (code != SQLITE_DONE)
                    throw TSqliteError{code};
            }
        }
        // The oldest-seen go first, in steps sized by how far the store is over.
        const TStatement oldest(db_, "DELETE FROM fingerprints WHERE rowid IN "
                                     "(SELECT rowid FROM fingerprints ORDER BY seen LIMIT ?1)");
        // Example: 120 MB used against 100 MB allowed with 10,000 entries gives over = 1/6, so
        // 1,667 rows go, and never fewer than 16. Freed pages join the free list, so UsedBytes
        // falls without a vacuum. Stopping at zero entries ends the loop when the limit is below
        // the size of an empty store.
        for (std::int64_t used = UsedBytes(); used > limits.MaxBytes; used = UsedBytes()) {
            const std::int64_t entries = PragmaValue("SELECT count(*) FROM fingerprints");
            if (entries == 0)
                break;
            const auto over = static_cast<double>(used - limits.MaxBytes) / static_cast<double>(used);
            sqlite3_bind_int64(oldest.Get(), 1, std::max<std::int64_t>(16, static_cast<std::int64_t>(entries * over) + 1));
            const int code = sqlite3_step(oldest.Get());
            sqlite3_reset(oldest.Get());
            if (code != SQLITE_DONE)
                throw TSqliteError{code};
        }
        Execute("COMMIT");
        // Runs after COMMIT and returns the free pages to the file system; it works only when
        // auto_vacuum was set when the file was new.
        Execute("PRAGMA incremental_vacuum");
        // Gives the log's room back when no other search reads; a busy log stays as it is.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } catch (const TSqliteError& error) {
        const int code = error.Code;
        Fail(code);
    }
}

// Flushes first so the counts include queued entries. Bytes are read from the files even when the
// queries fail.
TFingerprintStats TFingerprintStore::Stats()
{
    Flush();
    TFingerprintStats stats;
    if (!Usable())
        return stats;
    try {
        stats.Entries = PragmaValue("SELECT count(*) FROM fingerprints");
        stats.OldestSeen = PragmaValue("SELECT min(seen) FROM fingerprints");
    } catch (const TSqliteError& error) {
        const int code = error.Code;
        Fail(code);
    }
    stats.Bytes = FingerprintFileBytes(path_);
    return stats;
}

// The queue is dropped even when the store is unusable. Deleting every row, then vacuuming and
// truncating the log shrinks the files on disk.
void TFingerprintStore::Clear()
{
    waiting_.clear();
    if (!Usable())
        return;
    try {
        Execute("DELETE FROM fingerprints");
        Execute("PRAGMA incremental_vacuum");
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } catch (const TSqliteError& error) {
        const int code = error.Code;
        Fail(code);
    }
}

} // namespace ts
