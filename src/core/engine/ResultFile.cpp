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

constexpr std::size_t kLoadBlock = 65536;

std::string ErrorText(const std::string& path, const std::string& what)
{
    return "\"" + path + "\": " + what;
}

// A failed step of writing the result file.
void CheckWrite(const std::string& path, int error)
{
    if (error != 0)
        throw EResultFileError(ErrorText(path, std::strerror(error)));
}

std::string ReadWholeFile(const std::string& path, TProgress& progress)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EResultFileError(ErrorText(path, std::strerror(errno)));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        throw EResultFileError(ErrorText(path, S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file"));
    }
    progress.Bar = TProgressBar{0, info.st_size, 0};
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    std::string block(kLoadBlock, '\0');
    try {
        for (;;) {
            const ssize_t got = read(fd, block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw EResultFileError(ErrorText(path, std::strerror(errno)));
            if (got == 0)
                break;
            text.append(block.data(), static_cast<std::size_t>(got));
            progress.Bar.Position += got;
            progress.Tick("");
        }
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return text;
}

// Lines end at CR LF, CR or LF; blank lines carry no record and are dropped.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace

void TUseFileList::SaveToFile(const std::string& path) const
{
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
    std::string chunk = Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n" + std::to_string(Count()) + "\r\n";
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TUseFileProperty& record = (*this)[i];
        if (record.Removed)
            continue;
        const std::string* indexes = record.IsArchive(i) ? &archiveIndexes[static_cast<std::size_t>(i)] : nullptr;
        chunk += RecordToLine(record, Folders, true, indexes);
        chunk += "\r\n";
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
        const std::string text = ReadWholeFile(path, progress);
        if (text.find('\0') != std::string::npos)
            throw EResultFileError(ErrorText(path, "is not a text file"));
        const std::vector<std::string_view> lines = SplitLines(text);
        if (lines.empty() || lines[0].find("<WhatFind") == std::string_view::npos)
            throw EResultFileError(ErrorText(path, "is not a result file"));

        const bool escaped = IsEscapedRequestLine(lines[0]);
        Request.ReadText(lines[0]);
        try {
            options_.ReadText(lines.size() > 1 ? lines[1] : std::string_view());
        } catch (const EConvertError& error) {
            throw EResultFileError(ErrorText(path, std::string("damaged options line: ") + error.what()));
        }

        progress.Bar = TProgressBar{0, static_cast<std::int64_t>(lines.size()), 0};
        progress.SetStep(238);
        for (std::size_t k = 3; k < lines.size(); ++k) {
            progress.Bar.Position = static_cast<std::int64_t>(k);
            if (k % 20 == 0)
                progress.Tick("");
            if (TrimBlanks(lines[k]).empty())
                continue;
            std::string archiveIndexes;
            const std::int32_t index = AddRecord(RecordFromLine(lines[k], Folders, escaped, &archiveIndexes));
            SetTempArchiveIndexs(index, std::move(archiveIndexes));
        }
    } catch (const EMyStop&) {
        Clear();
        throw EMyStop();
    } catch (...) {
        Clear();
        throw;
    }
    MarkUniqueSizes();
    MarkUniqueDigests();
    LinkArchiveMembers();
}

} // namespace ts
