#include "results/FileActions.h"

#include "engine/ITunesInformation.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "results/FileTransfer.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Marks DoneInAction as Removed however the run ends.
class TCommitDoneMarks {
public:
    explicit TCommitDoneMarks(TUseFileList& list) : list_(list) {}
    ~TCommitDoneMarks() { list_.CommitDoneMarks(); }
    TCommitDoneMarks(const TCommitDoneMarks&) = delete;
    TCommitDoneMarks& operator=(const TCommitDoneMarks&) = delete;

private:
    TUseFileList& list_;
};

void SetSystemError(TActionLine& line, int error)
{
    line.Ok = false;
    line.Problem = TActionProblem::SystemError;
    line.Message = std::strerror(error);
}

// The desktop restores a trashed file from the Path line of its .trashinfo, which must
// be percent-encoded; Qt 6.4 writes it as it is, so "50%20off.txt" would come back as
// "50 off.txt". The line is rewritten encoded when Qt left it plain.
void EncodeTrashInfoPath(const QString& pathInTrash, const QString& originalPath)
{
    const QFileInfo trashed(pathInTrash);
    QFile info(trashed.dir().absoluteFilePath(QStringLiteral("../info/") + trashed.fileName()
                                               + QStringLiteral(".trashinfo")));
    if (!info.open(QIODevice::ReadOnly))
        return;
    QByteArray text = info.readAll();
    info.close();
    const QByteArray plain = "\nPath=" + QFile::encodeName(originalPath) + "\n";
    const qsizetype at = text.indexOf(plain);
    if (at < 0)
        return;
    const QByteArray encoded = "\nPath=" + QUrl::toPercentEncoding(QFile::encodeName(originalPath), "/") + "\n";
    text.replace(at, plain.size(), encoded);
    // In place: a few bytes, and a flush to disk per trashed file would cost more
    // than the move itself.
    if (info.open(QIODevice::WriteOnly | QIODevice::Truncate))
        info.write(text);
}

// A batch is committed at this many staged files or bytes: few flushes, and the
// report lines wait little.
constexpr std::size_t kBatchFiles = 256;
constexpr std::int64_t kBatchBytes = 256LL << 20;

} // namespace

void TPendingLines::Run(std::size_t count, TProgress& progress,
                        const std::function<TActionLine(std::int32_t item)>& handle,
                        const std::function<std::int64_t(std::int32_t item)>& bytes)
{
    progress.Bar = TProgressBar{0, static_cast<std::int64_t>(count), 0};
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const auto item = static_cast<std::int32_t>(i);
            ++progress.Bar.Position;
            const std::size_t staged = batch_.Staged();
            TActionLine line = handle(item);
            Add(item, std::move(line), batch_.Staged() > staged, bytes(item));
            CommitIfFull();
            progress.Tick(std::string());
        }
    } catch (...) {
        Commit();
        throw;
    }
    Commit();
}

void TPendingLines::Add(std::int32_t item, TActionLine line, bool staged, std::int64_t stagedBytes)
{
    if (!staged && pending_.empty()) {
        record_(item, line);
        return;
    }
    if (staged)
        stagedBytes_ += stagedBytes;
    pending_.push_back(TPending{item, std::move(line), staged});
}

void TPendingLines::CommitIfFull()
{
    if (batch_.Staged() >= kBatchFiles || stagedBytes_ >= kBatchBytes)
        Commit();
}

void TPendingLines::Commit()
{
    const std::vector<std::string> errors = batch_.Commit();
    std::size_t next = 0;
    for (TPending& pending : pending_) {
        if (pending.Staged) {
            const std::string& error = errors[next++];
            if (!error.empty()) {
                pending.Line.Ok = false;
                pending.Line.Problem = TActionProblem::SystemError;
                pending.Line.Message = error;
            }
        }
        record_(pending.Item, pending.Line);
    }
    pending_.clear();
    stagedBytes_ = 0;
}

std::string DescribeProblem(const TActionLine& line)
{
    switch (line.Problem) {
    case TActionProblem::None:
        return std::string();
    case TActionProblem::SystemError:
        return line.Message;
    case TActionProblem::ChangedSinceSearch:
        return "changed since the search; not touched";
    case TActionProblem::ContentDiffers:
        return "its content differs from " + line.Other + ", which stays; not touched";
    case TActionProblem::InsideArchive:
        return "inside the archive " + line.Other + "; not touched";
    case TActionProblem::TargetExists:
        return "a file of that name is already there";
    case TActionProblem::FolderMissing:
        return "its folder does not exist";
    }
    return std::string();
}

std::string DescribeLine(const TActionLine& line)
{
    if (line.Ok)
        return line.Path + " - ok";
    return line.Path + " - error:\"" + DescribeProblem(line) + "\"";
}

std::string MirrorFolderName(const std::string& fullPath, const std::string& target)
{
    std::string folder = IncludeTrailingSlash(target);
    const std::size_t slash = fullPath.rfind('/');
    const std::size_t start = fullPath.find_first_not_of('/');
    if (slash != std::string::npos && start != std::string::npos && start <= slash)
        folder += fullPath.substr(start, slash + 1 - start);
    return folder;
}

std::string CopyName(std::string_view name, int counter)
{
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = name.rfind('.');
    const std::size_t split = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string result(name.substr(0, split));
    result += "-copy-" + std::to_string(counter);
    result += name.substr(split);
    return result;
}

std::string UniqueTargetName(const std::string& target, const std::string& fullPath)
{
    const std::string folder = MirrorFolderName(fullPath, target);
    if (const int error = MakeFolders(folder); error != 0)
        throw ETargetFolderError("Cannot create the folder " + folder + ": " + std::strerror(error));
    const std::string name = FileNameOf(fullPath);
    std::string candidate = folder + name;
    for (int counter = 2; PathExists(candidate); ++counter)
        candidate = folder + CopyName(name, counter);
    return candidate;
}

bool RecycleFile(const std::string& path, std::string& error)
{
    // Qt names files by text; a name that is not valid UTF-8 would reach the Trash
    // under another name, so it is refused instead.
    const QString name = QFile::decodeName(path.c_str());
    if (QFile::encodeName(name).toStdString() != path) {
        error = "the name is not valid UTF-8, which the Trash cannot record";
        return false;
    }
    // Qt makes the home trash only inside an existing data folder, which a fresh
    // account may lack.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(name);
    if (file.moveToTrash()) {
        EncodeTrashInfoPath(file.fileName(), name);
        return true;
    }
    error = file.errorString().toStdString();
    if (error.empty())
        error = std::strerror(EIO);
    return false;
}

TStampCheck CheckSinceSearch(const TUseFileProperty& record, const std::string& path, int& error)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        error = errno;
        return TStampCheck::Unreadable;
    }
    if (!S_ISREG(info.st_mode) || info.st_size != record.Item.Size)
        return TStampCheck::Changed;
    if (!record.Stamp.Known())
        return TStampCheck::Unchanged;
    const std::int64_t modified = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    const bool same = info.st_dev == record.Stamp.Device && info.st_ino == record.Stamp.Inode
        && modified == record.Stamp.ModifiedNs;
    return same ? TStampCheck::Unchanged : TStampCheck::Changed;
}

bool IsUnchangedSinceSearch(const TUseFileProperty& record, const std::string& path)
{
    int error = 0;
    return CheckSinceSearch(record, path, error) == TStampCheck::Unchanged;
}

std::vector<TWholeGroup> GroupsLostWhole(const TUseFileList& list)
{
    const auto handled = [&list](std::int32_t index) {
        const TUseFileProperty& record = list[index];
        const std::int32_t owner = record.IsArchiveMember(index) ? record.ArchiveLink : index;
        return list[owner].Marked && !list[owner].Removed;
    };
    struct TCount {
        std::int32_t Members = 0;
        std::int32_t Handled = 0;
    };
    std::map<std::pair<int, std::int32_t>, TCount> counts;
    for (std::int32_t index = 0; index < list.Count(); ++index) {
        const TUseFileProperty& record = list[index];
        if (record.Removed)
            continue;
        const bool goes = handled(index);
        for (int method = kFirstMethod; method <= kLastMethod; ++method) {
            const std::int32_t group = record.Viewed.GroupOf(method);
            if (group < 0)
                continue;
            TCount& count = counts[{method, group}];
            ++count.Members;
            count.Handled += goes ? 1 : 0;
        }
    }
    std::vector<TWholeGroup> lost;
    std::map<std::pair<int, std::int32_t>, std::size_t> positions;
    for (const auto& [key, count] : counts)
        if (count.Members > 0 && count.Members == count.Handled) {
            positions[key] = lost.size();
            lost.push_back(TWholeGroup{key.first, key.second, {}});
        }
    if (lost.empty())
        return lost;
    for (std::int32_t index = 0; index < list.Count(); ++index) {
        if (list[index].Removed)
            continue;
        for (int method = kFirstMethod; method <= kLastMethod; ++method) {
            const auto found = positions.find({method, list[index].Viewed.GroupOf(method)});
            if (found != positions.end())
                lost[found->second].Files.push_back(index);
        }
    }
    return lost;
}

TFileActionRun::TFileActionRun(TUseFileList& list, TFileAction action, std::string target)
    : list_(list), action_(action), target_(std::move(target)), handled_(static_cast<std::size_t>(list.Count()))
{
    for (std::int32_t index = 0; index < list_.Count(); ++index)
        if (list_[index].Marked && !list_[index].Removed) {
            files_.push_back(index);
            handled_[static_cast<std::size_t>(index)] = true;
        }
    for (std::int32_t index = 0; index < list_.Count(); ++index)
        if (const std::int32_t group = list_[index].Viewed.GroupOf(smContent); group >= 0 && !list_[index].Removed)
            contentGroups_[group].push_back(index);
}

void TFileActionRun::Run(TActionReport& report, TProgress& progress)
{
    if (!dryRun_)
        list_.SetDoneMarks(false);
    TCommitDoneMarks commit(list_);
    TLibraryTrackRemoval libraryTracks(list_); // the library is rewritten once, when the run ends
    libraryTracks_ = &libraryTracks;
    const auto file = [this](std::int32_t item) { return files_[static_cast<std::size_t>(item)]; };
    TPendingLines lines(moves_, [this, &report, file](std::int32_t item, const TActionLine& line) {
        Record(file(item), line, report);
    });
    lines.Run(
        files_.size(), progress, [this, file](std::int32_t item) { return HandleFile(file(item)); },
        [this, file](std::int32_t item) { return list_[file(item)].Item.Size; });
}

void TFileActionRun::Record(std::int32_t index, const TActionLine& line, TActionReport& report)
{
    if (line.Ok) {
        freedSize_ += list_[index].Item.Size;
        if (!dryRun_) {
            list_[index].DoneInAction = true;
            list_[index].Marked = false;
        }
    } else {
        ++failures_;
    }
    report.Line(line);
}

TActionLine TFileActionRun::HandleFile(std::int32_t index)
{
    const TUseFileProperty& record = list_[index];
    TActionLine line;
    line.Path = list_.FullPath(index);
    if (record.IsArchiveMember(index)) {
        line.Problem = TActionProblem::InsideArchive;
        line.Other = list_.FullPath(record.ArchiveLink);
        return line;
    }
    int error = 0;
    switch (CheckSinceSearch(record, line.Path, error)) {
    case TStampCheck::Unchanged:
        break;
    case TStampCheck::Unreadable:
        SetSystemError(line, error);
        return line;
    case TStampCheck::Changed:
        line.Problem = TActionProblem::ChangedSinceSearch;
        return line;
    }
    if (action_ != TFileAction::Copy)
        if (const std::optional<std::int32_t> staying = StayingCopy(index)) {
            std::string message;
            const std::string other = list_.FullPath(*staying);
            switch (CompareFiles(line.Path, other, message)) {
            case TCompareResult::Same:
                break;
            case TCompareResult::Different:
                line.Problem = TActionProblem::ContentDiffers;
                line.Other = other;
                return line;
            case TCompareResult::Unreadable:
                line.Problem = TActionProblem::SystemError;
                line.Message = message;
                return line;
            }
        }
    if (dryRun_) {
        line.Ok = true;
        if (action_ == TFileAction::Move || action_ == TFileAction::Copy)
            line.Target = MirrorFolderName(line.Path, target_) + FileNameOf(line.Path);
        return line;
    }
    PerformFileAction(line.Path, line);
    return line;
}

std::optional<std::int32_t> TFileActionRun::StayingCopy(std::int32_t index)
{
    const std::int32_t group = list_[index].Viewed.GroupOf(smContent);
    if (group < 0)
        return std::nullopt;
    if (const auto known = stayingCopies_.find(group); known != stayingCopies_.end())
        return known->second;
    std::optional<std::int32_t> staying;
    std::string path;
    for (const std::int32_t member : contentGroups_[group]) {
        const TUseFileProperty& record = list_[member];
        if (handled_[static_cast<std::size_t>(member)] || record.IsArchiveMember(member))
            continue;
        if (IsUnchangedSinceSearch(record, list_.FullPath(member, path))) {
            staying = member;
            break;
        }
    }
    stayingCopies_[group] = staying;
    return staying;
}

bool TFileActionRun::PerformFileAction(const std::string& fullPath, TActionLine& line)
{
    // The run looked the file up just before; one that vanished since fails below
    // with the system's own message.
    line.Ok = false;
    std::string error;
    switch (action_) {
    case TFileAction::Copy:
        line.Target = UniqueTargetName(target_, fullPath);
        line.Ok = CopyFile(fullPath, line.Target, error);
        break;
    case TFileAction::Move:
        line.Target = UniqueTargetName(target_, fullPath);
        line.Ok = moves_.Move(fullPath, line.Target, false, error) != TMoveBatch::TStep::Failed;
        break;
    case TFileAction::Delete:
        libraryTracks_->Remove(fullPath);
        line.Ok = unlink(fullPath.c_str()) == 0;
        if (!line.Ok)
            error = std::strerror(errno);
        break;
    case TFileAction::Trash:
        libraryTracks_->Remove(fullPath);
        line.Ok = RecycleFile(fullPath, error);
        break;
    }
    if (!line.Ok) {
        line.Problem = TActionProblem::SystemError;
        line.Message = error;
    }
    return line.Ok;
}

} // namespace ts
