#include "results/MovedFiles.h"

#include "engine/Progress.h"
#include "results/FileTransfer.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ts {

namespace {

struct TDirectoryEntry {
    std::string Name;
    bool IsFolder = false;
    std::int64_t Size = 0;
};

// The folders and regular files of a folder, in the order the listing gives them.
std::vector<TDirectoryEntry> ReadFolder(const std::string& folder)
{
    std::vector<TDirectoryEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
            entries.push_back({name, S_ISDIR(info.st_mode), static_cast<std::int64_t>(info.st_size)});
    }
    closedir(dir);
    return entries;
}

class TMovedFilesLister {
public:
    TMovedFilesLister(std::string root, const std::function<void(const TRestoreEntry&)>& add,
                      const std::atomic<bool>& stop)
        : root_(std::move(root)), add_(add), stop_(stop)
    {
    }

    void List(const std::string& folder, std::int32_t parent, std::int32_t depth)
    {
        const std::vector<TDirectoryEntry> entries = ReadFolder(folder);
        for (const TDirectoryEntry& entry : entries) {
            if (stop_)
                return;
            if (!entry.IsFolder)
                continue;
            TRestoreEntry row;
            row.EntryPath = folder + entry.Name + "/";
            row.FormerPath = RestorePathOf(root_, row.EntryPath);
            row.Parent = parent;
            row.Depth = depth;
            // The top-level folders name folders at the root, which the folder check required.
            if (depth > 0 && !IsFolder(row.FormerPath))
                row.RowState = TRestoreRowState::FolderGone;
            const std::int32_t index = next_++;
            add_(row);
            List(row.EntryPath, index, depth + 1);
        }
        for (const TDirectoryEntry& entry : entries) {
            if (stop_)
                return;
            if (entry.IsFolder)
                continue;
            TRestoreEntry row;
            row.EntryPath = folder + entry.Name;
            row.FormerPath = RestorePathOf(root_, row.EntryPath);
            row.IsFile = true;
            row.FileSize = entry.Size;
            row.Parent = parent;
            row.Depth = depth;
            if (PathExists(row.FormerPath))
                row.RowState = TRestoreRowState::FileExists;
            ++next_;
            add_(row);
        }
    }

private:
    std::string root_;
    const std::function<void(const TRestoreEntry&)>& add_;
    const std::atomic<bool>& stop_;
    std::int32_t next_ = 0;
};

// Why the file cannot go back, without changing anything; None when it can.
TActionProblem RestoreBlocker(const std::string& formerPath, const TRestoreOptions& options)
{
    if (PathExists(formerPath) && (!options.Replace || IsFolder(formerPath)))
        return TActionProblem::TargetExists;
    if (!IsFolder(FolderOf(formerPath)) && !options.CreateFolders)
        return TActionProblem::FolderMissing;
    return TActionProblem::None;
}

} // namespace

std::string RestorePathOf(const std::string& movedFolder, const std::string& entryPath)
{
    if (!StartsWith(entryPath, movedFolder))
        return std::string();
    return "/" + entryPath.substr(movedFolder.size());
}

void ListMovedFiles(const std::string& movedFolder, const std::function<void(const TRestoreEntry&)>& add,
                    const std::atomic<bool>& stop)
{
    const std::string root = IncludeTrailingSlash(movedFolder);
    TMovedFilesLister(root, add, stop).List(root, -1, 0);
}

std::string PrepareRestoreTarget(const std::string& formerPath, const TRestoreOptions& options, TActionLine& line)
{
    line.Path = formerPath;
    line.Problem = RestoreBlocker(formerPath, options);
    if (line.Problem != TActionProblem::None)
        return std::string();
    if (const int error = MakeFolders(FolderOf(formerPath)); error != 0) {
        line.Problem = TActionProblem::SystemError;
        line.Message = std::strerror(error);
        return std::string();
    }
    return formerPath;
}

bool MoveBack(const std::string& entryPath, const std::string& target, const TRestoreOptions& options,
              TMoveBatch& batch, TActionLine& line)
{
    line.Ok = false;
    if (target.empty())
        return false;
    if (!PathExists(entryPath)) {
        line.Problem = TActionProblem::SystemError;
        line.Message = std::strerror(errno);
        return false;
    }
    std::string error;
    line.Ok = batch.Move(entryPath, target, options.Replace, error) != TMoveBatch::TStep::Failed;
    if (!line.Ok) {
        line.Problem = TActionProblem::SystemError;
        line.Message = error;
    }
    return line.Ok;
}

TRestoreRun::TRestoreRun(std::vector<TRestoreEntry> files, TRestoreOptions options)
    : files_(std::move(files)), options_(options)
{
}

void TRestoreRun::Run(TActionReport& report, TProgress& progress)
{
    TMoveBatch moves;
    const auto file = [this](std::int32_t item) -> const TRestoreEntry& { return files_[static_cast<std::size_t>(item)]; };
    TPendingLines lines(moves, [this, &report, file](std::int32_t item, const TActionLine& line) {
        Record(file(item), line, report);
    });
    const auto restore = [this, &moves, file](std::int32_t item) {
        const TRestoreEntry& entry = file(item);
        TActionLine line;
        line.Path = entry.FormerPath;
        line.Target = entry.FormerPath;
        if (dryRun_) {
            line.Problem = RestoreBlocker(entry.FormerPath, options_);
            line.Ok = line.Problem == TActionProblem::None;
        } else {
            MoveBack(entry.EntryPath, PrepareRestoreTarget(entry.FormerPath, options_, line), options_, moves, line);
        }
        return line;
    };
    lines.Run(files_.size(), progress, restore, [file](std::int32_t item) { return file(item).FileSize; });
}

void TRestoreRun::Record(const TRestoreEntry& file, const TActionLine& line, TActionReport& report)
{
    if (line.Ok)
        restoredSize_ += file.FileSize;
    else
        ++failures_;
    report.Line(line);
}

} // namespace ts
