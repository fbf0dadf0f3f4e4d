/*
 * Saves and loads a search result as text: a request line, an options line, a record count, then
 * one line per kept record, each ended by CR LF. SaveToFile numbers kept records by written line,
 * gives each archive its members' numbers, and writes in chunks through a temporary file.
 * LoadFromFile reads through TResultLines, which holds one block at a time and refuses NUL bytes
 * and overlong lines, and leaves the list empty on any failure.
 */
#include "engine/ResultFile.h"

#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "shell/AtomicFile.h"
#include "shell/Diverse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

// Size of each read in TResultLines, and the chunk size at which SaveToFile writes.
constexpr std::size_t kLoadBlock = 65536;

// A failed step of writing the result file.
void CheckWrite(const std::string& path, int error)
{
    if (error != 0)
        throw EResultFileError(TErrorCode::ResultFileFailed, {path, std::strerror(error)});
}

// Reads a result file line by line, so that memory holds one line and the records,
// whatever the size of the file. Lines end at CR LF, CR or LF.
class TResultLines {
public:
    TResultLines(const std::string& path, TProgress& progress) : path_(path), progress_(progress)
    {
        // O_NONBLOCK keeps the open from blocking on a FIFO; fstat then refuses anything but a
        // regular file.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            throw EResultFileError(TErrorCode::ResultFileFailed, {path, std::strerror(errno)});
        struct stat info {};
        // When fstat fails, info stays zeroed, so S_ISDIR is false and the error becomes
        // ResultFileNotRegular.
        if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd_);
            throw EResultFileError(
                S_ISDIR(info.st_mode) ? TErrorCode::ResultFileIsFolder : TErrorCode::ResultFileNotRegular, {path});
        }
        // The bar counts bytes: Fill adds each block's length to the position.
        progress_.Bar = TProgressBar{0, info.st_size, 0};
    }
    ~TResultLines() { close(fd_); }
    TResultLines(const TResultLines&) = delete;
    TResultLines& operator=(const TResultLines&) = delete;

    // The next line without its line end; false after the last one.
    bool Next(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            // At end of file this returns true only if text was gathered since the last line end,
            // so a final line with no end still counts.
            if (next_ == block_.size() && !Fill())
                return any;
            // afterCr_ outlives Fill, so a CR ending one block and an LF starting the next still
            // make one line end.
            if (afterCr_) {
                afterCr_ = false;
                if (block_[next_] == '\n') {
                    ++next_;
                    continue;
                }
            }
            const std::size_t end = block_.find_first_of("\r\n", next_);
            const std::size_t stop = end == std::string::npos ? block_.size() : end;
            // The limit covers the line across blocks; the message gives the 1-based line number
            // and the limit in MiB.
            if (line.size() + (stop - next_) > kMaxResultLine)
                throw EResultFileError(TErrorCode::ResultFileLongLine,
                                       {path_, std::to_string(number_ + 1), std::to_string(kMaxResultLine >> 20)});
            line.append(block_, next_, stop - next_);
            any = true;
            next_ = stop;
            // No line end in this block: the line continues in the next one.
            if (end == std::string::npos)
                continue;
            afterCr_ = block_[end] == '\r';
            next_ = end + 1;
            ++number_;
            return true;
        }
    }

private:
    bool Fill()
    {
        block_.resize(kLoadBlock);
        next_ = 0;
        ssize_t got;
        // Retries reads interrupted by a signal.
        while ((got = read(fd_, block_.data(), block_.size())) < 0 && errno == EINTR) {
        }
        if (got < 0)
            throw EResultFileError(TErrorCode::ResultFileFailed, {path_, std::strerror(errno)});
        block_.resize(static_cast<std::size_t>(got));
        // A text file holds no NUL: refused at once rather than after reading a huge image.
        if (block_.find('\0') != std::string::npos)
            throw EResultFileError(TErrorCode::ResultFileNotText, {path_});
        progress_.Bar.Position += got;
        progress_.Tick("");
        // A zero-length read is end of file.
        return got > 0;
    }

    const std::string& path_;
    TProgress& progress_;
    int fd_ = -1;
    std::string block_;
    std::size_t next_ = 0;
    bool afterCr_ = false;
    std::int64_t number_ = 0;
};

} // namespace

void TUseFileList::SaveToFile(const std::string& path, TProgress& progress)
{
    CompleteChecksums(progress);
    // Member numbers count only the lines written.
    std::vector<std::int32_t> lineOf(static_cast<std::size_t>(Count()), -1);
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < Count(); ++i)
        if (!(*this)[i].Removed)
            lineOf[static_cast<std::size_t>(i)] = written++;
    std::vector<std::string> archiveIndexes(static_cast<std::size_t>(Count()));
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TUseFileProperty& record = (*this)[i];
        if (record.IsArchiveMember(i) && lineOf[static_cast<std::size_t>(i)] >= 0)
            archiveIndexes[static_cast<std::size_t>(record.ArchiveLink)] +=
                "q" + std::to_string(lineOf[static_cast<std::size_t>(i)]) + "q";
    }

    // Through a temporary file, so a failed save never replaces a good result.
    TAtomicFile writer(path);
    CheckWrite(path, writer.Open());
    // The count line gives Count(), removed records included; LoadFromFile reads past it unused.
    std::string chunk = Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n" + std::to_string(Count()) + "\r\n";
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TUseFileProperty& record = (*this)[i];
        if (record.Removed)
            continue;
        const std::string* indexes = record.IsArchive(i) ? &archiveIndexes[static_cast<std::size_t>(i)] : nullptr;
        chunk += RecordToLine(record, Folders, true, indexes);
        chunk += "\r\n";
        // Written about every 64 KiB, so memory holds one chunk rather than the whole file.
        if (chunk.size() >= kLoadBlock) {
            CheckWrite(path, writer.Write(chunk));
            chunk.clear();
        }
    }
    CheckWrite(path, writer.Write(chunk));
    CheckWrite(path, writer.Commit());
}

void TUseFileList::LoadFromFile(const std::string& path, TProgress& progress)
{
    Clear();
    progress.SetStep(237);
    try {
        TResultLines lines(path, progress);
        std::string line;
        // A file whose first line lacks the request tag is refused as no result file.
        if (!lines.Next(line) || line.find("<WhatFind") == std::string::npos)
            throw EResultFileError(TErrorCode::ResultFileNotResult, {path});
        const bool escaped = IsEscapedRequestLine(line);
        Request.ReadText(line);
        lines.Next(line); // empty when there is no options line
        try {
            options_.ReadText(line);
        } catch (const EConvertError& error) {
            throw EResultFileError(TCodedText::Because(TErrorCode::ResultFileDamagedOptions, {path}, error.Reason));
        }

        progress.SetStep(238);
        lines.Next(line); // the record count, not needed
        // Blank lines are skipped; archive indexes are kept per record and linked only after the
        // loop, once every record exists.
        while (lines.Next(line)) {
            if (TrimBlanks(line).empty())
                continue;
            std::string archiveIndexes;
            const std::int32_t index = AddRecord(RecordFromLine(line, Folders, escaped, &archiveIndexes));
            SetTempArchiveIndexs(index, std::move(archiveIndexes));
        }
    } catch (const EMyStop&) {
        Clear();
        throw EMyStop();
    } catch (...) {
        Clear();
        throw;
    }
    // Reached only after a full load; these rebuild the marks and links that the lines do not hold
    // directly.
    MarkUniqueSizes();
    MarkUniqueDigests();
    LinkArchiveMembers();
}

} // namespace ts
