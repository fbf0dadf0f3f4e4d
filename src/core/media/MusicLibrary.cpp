#include "media/MusicLibrary.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ts {
namespace {

[[noreturn]] void Fail(const std::string& file, TCodedText why)
{
    throw ELibraryError(TCodedText::Because(TErrorCode::LibraryFailed, {file}, std::move(why)));
}

[[noreturn]] void Fail(const std::string& file, TErrorCode why, std::vector<std::string> parts = {})
{
    Fail(file, TCodedText{why, std::move(parts)});
}

// Qt's own message of a file that failed.
[[noreturn]] void Fail(const std::string& file, const QFileDevice& device)
{
    Fail(file, TCodedText::Own(device.errorString().toStdString()));
}

// Qt names files by text: a name whose bytes do not survive the trip would open
// some other file.
QString QtFileName(const std::string& file)
{
    const QByteArray bytes = QByteArray::fromStdString(file);
    QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) != bytes)
        Fail(file, TErrorCode::LibraryNameNotUtf8);
    return name;
}

// The path of a local file:// URL as file-system bytes. QUrl::toLocalFile would
// turn bytes that are no UTF-8 into U+FFFD and "localhost" into a network path,
// so the encoded path is decoded here.
std::optional<std::string> LocalPath(const QString& location)
{
    const QUrl url = QUrl::fromEncoded(location.toUtf8());
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/'))
        return std::nullopt;
    return path.toStdString();
}

std::optional<qint64> ToInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

struct TTrack {
    // Ordinals of the <key> and <dict> start elements in the document, so that the
    // rewriting pass can find them again.
    qint64 KeyElement = 0;
    qint64 DictElement = 0;
    std::optional<std::string> Path; // set for file tracks only
    std::optional<qint64> Id;
};

struct TPlaylistItem {
    qint64 Element = 0;
    std::optional<qint64> TrackId;
};

struct TLibrary {
    std::vector<TTrack> Tracks;
    std::vector<TPlaylistItem> Items;
};

// Walks the plist's elements, counting start elements; every error throws.
class TPlistWalker {
public:
    TPlistWalker(QXmlStreamReader& reader, const std::string& file) : reader_(reader), file_(file) {}

    // Moves to the next child element of the current one: true at its start,
    // false at the end of the current element (or of the document).
    bool NextChild()
    {
        for (;;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
            }
        }
    }

    bool Is(const char* name) const { return reader_.name() == QLatin1String(name); }
    qint64 Element() const { return starts_; }

    // The text of a leaf element such as <key> or <string>.
    QString Text()
    {
        QString text = reader_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        CheckError();
        return text;
    }

    QString Key()
    {
        if (!Is("key"))
            Malformed();
        return Text();
    }

    // Moves to the value after a key.
    void Value()
    {
        if (!NextChild())
            Malformed();
    }

    void Skip()
    {
        for (int depth = 1; depth > 0;) {
            const auto token = Next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }

    // Reads the rest of the document, so that damage after the tracks is found too.
    void Finish()
    {
        while (Next() != QXmlStreamReader::EndDocument) {
        }
    }

    [[noreturn]] void Malformed()
    {
        Fail(file_, TErrorCode::LibraryMalformed, {std::to_string(reader_.lineNumber())});
    }

private:
    QXmlStreamReader::TokenType Next()
    {
        const auto token = reader_.readNext();
        CheckError();
        if (token == QXmlStreamReader::StartElement)
            ++starts_;
        return token;
    }

    void CheckError()
    {
        if (!reader_.hasError())
            return;
        // Before the first element, Qt's message alone would not say that this is no XML at all.
        Fail(file_, starts_ == 0 ? TErrorCode::LibraryNotXml : TErrorCode::LibraryXmlError,
             {std::to_string(reader_.lineNumber()), std::to_string(reader_.columnNumber()),
              reader_.errorString().toStdString()});
    }

    QXmlStreamReader& reader_;
    const std::string& file_;
    qint64 starts_ = 0;
};

TTrack ReadTrack(TPlistWalker& walker, qint64 keyElement)
{
    TTrack track{keyElement, walker.Element(), std::nullopt, std::nullopt};
    std::optional<QString> type;
    std::optional<QString> location;
    while (walker.NextChild()) {
        const QString key = walker.Key();
        walker.Value();
        if (key == QLatin1String("Track Type") && walker.Is("string"))
            type = walker.Text();
        else if (key == QLatin1String("Location") && walker.Is("string"))
            location = walker.Text();
        else if (key == QLatin1String("Track ID") && walker.Is("integer"))
            track.Id = ToInteger(walker.Text());
        else
            walker.Skip();
    }
    // Older libraries have no "Track Type"; their file tracks have file:// locations.
    const bool isFile = location && (type ? *type == QLatin1String("File")
                                          : location->startsWith(QLatin1String("file:"), Qt::CaseInsensitive));
    if (isFile)
        track.Path = LocalPath(*location);
    return track;
}

void ReadTracks(TPlistWalker& walker, TLibrary& library)
{
    while (walker.NextChild()) {
        const qint64 keyElement = walker.Element();
        const QString key = walker.Key();
        walker.Value();
        if (!walker.Is("dict")) {
            walker.Skip();
            continue;
        }
        TTrack track = ReadTrack(walker, keyElement);
        if (!track.Id)
            track.Id = ToInteger(key);
        library.Tracks.push_back(std::move(track));
    }
}

void ReadPlaylistItems(TPlistWalker& walker, TLibrary& library)
{
    while (walker.NextChild()) {
        if (!walker.Is("dict")) {
            walker.Skip();
            continue;
        }
        TPlaylistItem item{walker.Element(), std::nullopt};
        while (walker.NextChild()) {
            const QString key = walker.Key();
            walker.Value();
            if (key == QLatin1String("Track ID") && walker.Is("integer"))
                item.TrackId = ToInteger(walker.Text());
            else
                walker.Skip();
        }
        library.Items.push_back(item);
    }
}

void ReadPlaylists(TPlistWalker& walker, TLibrary& library)
{
    while (walker.NextChild()) {
        if (!walker.Is("dict")) {
            walker.Skip();
            continue;
        }
        while (walker.NextChild()) {
            const QString key = walker.Key();
            walker.Value();
            if (key == QLatin1String("Playlist Items") && walker.Is("array"))
                ReadPlaylistItems(walker, library);
            else
                walker.Skip();
        }
    }
}

// Namespaces are not processed, so the copy writes names exactly as read.
void Configure(QXmlStreamReader& reader)
{
    reader.setNamespaceProcessing(false);
}

TLibrary ReadLibrary(QXmlStreamReader& reader, const std::string& file)
{
    TPlistWalker walker(reader, file);
    if (!walker.NextChild() || !walker.Is("plist") || !walker.NextChild() || !walker.Is("dict"))
        Fail(file, TErrorCode::LibraryNotPlist);
    TLibrary library;
    bool hasTracks = false;
    while (walker.NextChild()) {
        const QString key = walker.Key();
        walker.Value();
        if (key == QLatin1String("Tracks") && walker.Is("dict")) {
            ReadTracks(walker, library);
            hasTracks = true;
        } else if (key == QLatin1String("Playlists") && walker.Is("array")) {
            ReadPlaylists(walker, library);
        } else {
            walker.Skip();
        }
    }
    walker.Finish();
    if (!hasTracks)
        Fail(file, TErrorCode::LibraryNoTracks);
    return library;
}

QByteArray ReadAll(const std::string& file)
{
    QFile in(QtFileName(file));
    if (!in.open(QIODevice::ReadOnly))
        Fail(file, in);
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        Fail(file, in);
    return data;
}

// Copies the document token by token, leaving out the elements whose start
// ordinals are in drop (sorted) together with the whitespace just before them.
void CopyWithout(const QByteArray& data, const std::vector<qint64>& drop, QIODevice& out)
{
    QXmlStreamReader reader(data);
    Configure(reader);
    QXmlStreamWriter writer(&out);
    QString space; // held back until it is known whether an element is dropped after it
    qint64 starts = 0;
    int depth = 0;
    bool wroteSomething = false;
    // Whitespace outside the root element is not reported, so lines are restored there.
    const auto topLevelBreak = [&] {
        if (depth == 0 && wroteSomething)
            writer.writeCharacters(QStringLiteral("\n"));
        wroteSomething = true;
    };
    const auto flush = [&] {
        if (!space.isEmpty())
            writer.writeCharacters(space);
        space.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                if (reader.isStandaloneDocument())
                    writer.writeStartDocument(reader.documentVersion().toString(), true);
                else
                    writer.writeStartDocument(reader.documentVersion().toString());
                wroteSomething = true;
            }
            break;
        case QXmlStreamReader::DTD:
            if (!reader.text().startsWith(u'\n'))
                topLevelBreak();
            writer.writeDTD(reader.text().toString());
            wroteSomething = true;
            break;
        case QXmlStreamReader::StartElement:
            ++starts;
            if (std::binary_search(drop.begin(), drop.end(), starts)) {
                space.clear();
                for (int skipped = 1; skipped > 0;) {
                    const auto token = reader.readNext();
                    if (token == QXmlStreamReader::StartElement) {
                        ++starts;
                        ++skipped;
                    } else if (token == QXmlStreamReader::EndElement) {
                        --skipped;
                    } else if (token == QXmlStreamReader::Invalid) {
                        return;
                    }
                }
                break;
            }
            flush();
            topLevelBreak();
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(reader.attributes());
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            flush();
            writer.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isWhitespace() && !reader.isCDATA()) {
                space += reader.text();
            } else {
                flush();
                if (reader.isCDATA())
                    writer.writeCDATA(reader.text().toString());
                else
                    writer.writeCharacters(reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            flush();
            topLevelBreak();
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            flush();
            topLevelBreak();
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            flush();
            writer.writeEntityReference(reader.name().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument(); // ends with a line break
            break;
        default:
            break;
        }
    }
}

} // namespace

std::vector<std::string> ReadLibraryTrackPaths(const std::string& libraryFile)
{
    QFile in(QtFileName(libraryFile));
    if (!in.open(QIODevice::ReadOnly))
        Fail(libraryFile, in);
    // Internal entities are expanded up to QXmlStreamReader's expansion limit and
    // external ones are never fetched, so a hostile DOCTYPE ends in an error.
    QXmlStreamReader reader(&in);
    Configure(reader);
    const TLibrary library = ReadLibrary(reader, libraryFile);
    std::vector<std::string> paths;
    for (const TTrack& track : library.Tracks)
        if (track.Path)
            paths.push_back(*track.Path);
    return paths;
}

std::size_t RemoveLibraryTracks(const std::string& libraryFile, const std::vector<std::string>& paths)
{
    // One snapshot serves both passes and the backup, so the element ordinals found
    // by the first pass are those the copy sees.
    const QByteArray data = ReadAll(libraryFile);
    QXmlStreamReader reader(data);
    Configure(reader);
    const TLibrary library = ReadLibrary(reader, libraryFile);

    // Per path its file tracks in library order; each removal takes the next one.
    std::unordered_map<std::string, std::deque<const TTrack*>> byPath;
    for (const TTrack& track : library.Tracks)
        if (track.Path)
            byPath[*track.Path].push_back(&track);
    std::vector<qint64> drop;
    std::unordered_set<qint64> removedIds;
    std::size_t count = 0;
    for (const std::string& path : paths) {
        const auto found = byPath.find(path);
        if (found == byPath.end() || found->second.empty())
            continue;
        const TTrack& track = *found->second.front();
        found->second.pop_front();
        ++count;
        drop.push_back(track.KeyElement);
        drop.push_back(track.DictElement);
        if (track.Id)
            removedIds.insert(*track.Id);
    }
    if (count == 0)
        return 0;
    for (const TPlaylistItem& item : library.Items)
        if (item.TrackId && removedIds.contains(*item.TrackId))
            drop.push_back(item.Element);
    std::sort(drop.begin(), drop.end());

    const QString name = QtFileName(libraryFile);
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        Fail(libraryFile, out);
    CopyWithout(data, drop, out);
    if (out.error() != QFileDevice::NoError)
        Fail(libraryFile, out);

    // The backup is complete before the library is replaced.
    QSaveFile backup(name + QStringLiteral(".bak"));
    if (!backup.open(QIODevice::WriteOnly) || !backup.setPermissions(QFile::permissions(name)) ||
        backup.write(data) != data.size() || !backup.commit())
        Fail(libraryFile, TErrorCode::LibraryBackupFailed, {backup.errorString().toStdString()});
    if (!out.commit())
        Fail(libraryFile, out);
    return count;
}

} // namespace ts
