#include "media/MusicTagReader.h"

#include "engine/SearchMethods.h"
#include "shell/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/audioproperties.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavpackfile.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

namespace ts {
namespace {

constexpr auto kPropertiesStyle = TagLib::AudioProperties::Average;

// ID3v1 text is 8-bit in whatever code page the tagger used; TagLib alone
// reads it as Latin-1.
class TId3v1Decoder final : public TagLib::ID3v1::StringHandler {
public:
    explicit TId3v1Decoder(QByteArray encoding) : encoding_(std::move(encoding)) {}

    TagLib::String parse(const TagLib::ByteVector& data) const override
    {
        // Fields are NUL-padded: the text ends at the first NUL, as with TagLib's own handler.
        const char* begin = data.data();
        const char* end = std::find(begin, begin + data.size(), '\0');
        // A decoder per call: decoders carry state and tags are read on several threads.
        QStringDecoder decoder(encoding_.constData());
        const QString text = decoder(QByteArrayView(begin, end - begin));
        return TagLib::String(text.toStdString(), TagLib::String::UTF8).stripWhiteSpace();
    }

private:
    const QByteArray encoding_;
};

void InstallId3v1Decoder()
{
    const QByteArray name = ReadStringValue("Id3v1Encoding", "ISO-8859-1").trimmed().toUtf8();
    const QStringDecoder probe(name.constData());
    // An unknown name falls back to Latin-1 rather than failing every MP3.
    if (!probe.isValid() || QByteArray(probe.name()) == "ISO-8859-1")
        return;
    static const TId3v1Decoder decoder(probe.name());
    TagLib::ID3v1::Tag::setStringHandler(&decoder);
}

// Once per process, before the first tag is parsed; TagLib's handler is global.
void EnsureId3v1Decoder()
{
    static const bool installed = (InstallId3v1Decoder(), true);
    (void)installed;
}

void FillText(const TagLib::Tag* text, TMusicTag& tag)
{
    if (text == nullptr)
        return;
    tag.SongName = text->title().to8Bit(true);
    tag.Artist = text->artist().to8Bit(true);
    tag.Album = text->album().to8Bit(true);
}

void FillAudio(const TagLib::AudioProperties& audio, TMusicTag& tag)
{
    tag.Duration = audio.lengthInMilliseconds() / 1000.0;
    tag.BitRate = audio.bitrate();
}

int TitleAndArtistCount(const TagLib::Tag* text)
{
    return text == nullptr ? 0 : int(!text->title().isEmpty()) + int(!text->artist().isEmpty());
}

bool ReadMpeg(TagLib::IOStream& stream, TMusicTag& tag)
{
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true, kPropertiesStyle);
    // TagLib calls any stream a valid MPEG file; only a found audio frame makes it one.
    if (!file.isValid() || file.audioProperties() == nullptr || file.firstFrameOffset() < 0)
        return false;
    const TagLib::Tag* v1 = file.ID3v1Tag();
    const TagLib::Tag* v2 = file.ID3v2Tag();
    FillText(TitleAndArtistCount(v1) > TitleAndArtistCount(v2) ? v1 : v2, tag);
    FillAudio(*file.audioProperties(), tag);
    return true;
}

template <class TFile, class... TArgs>
std::unique_ptr<TagLib::File> OpenAs(TArgs&&... args)
{
    auto file = std::make_unique<TFile>(std::forward<TArgs>(args)...);
    if (!file->isValid())
        return nullptr;
    return file;
}

std::unique_ptr<TagLib::File> OpenOther(const std::string& ext, TagLib::IOStream* stream)
{
    if (ext == ".OGG" || ext == ".OGA") {
        // Either name is used for Vorbis, FLAC and Opus in Ogg alike.
        if (auto file = OpenAs<TagLib::Ogg::Vorbis::File>(stream, true, kPropertiesStyle))
            return file;
        if (auto file = OpenAs<TagLib::Ogg::FLAC::File>(stream, true, kPropertiesStyle))
            return file;
        return OpenAs<TagLib::Ogg::Opus::File>(stream, true, kPropertiesStyle);
    }
    if (ext == ".OPUS")
        return OpenAs<TagLib::Ogg::Opus::File>(stream, true, kPropertiesStyle);
    if (ext == ".FLAC")
        return OpenAs<TagLib::FLAC::File>(stream, TagLib::ID3v2::FrameFactory::instance(), true, kPropertiesStyle);
    if (ext == ".WMA")
        return OpenAs<TagLib::ASF::File>(stream, true, kPropertiesStyle);
    if (ext == ".M4A" || ext == ".M4B" || ext == ".MP4")
        return OpenAs<TagLib::MP4::File>(stream, true, kPropertiesStyle);
    if (ext == ".APE")
        return OpenAs<TagLib::APE::File>(stream, true, kPropertiesStyle);
    if (ext == ".WV")
        return OpenAs<TagLib::WavPack::File>(stream, true, kPropertiesStyle);
    return nullptr;
}

bool ReadStream(std::string_view name, TagLib::IOStream& stream, TMusicTag& tag)
{
    const std::string ext = UpperExtension(name);
    if (ext == ".MP3")
        return ReadMpeg(stream, tag);
    const auto file = OpenOther(ext, &stream);
    // Some readers (WavPack) accept an empty stream; real audio has a sample rate.
    if (file == nullptr || file->audioProperties() == nullptr || file->audioProperties()->sampleRate() <= 0)
        return false;
    FillText(file->tag(), tag);
    FillAudio(*file->audioProperties(), tag);
    return true;
}

// TagLib does not throw, but allocations on huge damaged sizes may.
template <class TRead>
bool Guarded(TMusicTag& tag, TRead read)
{
    tag = TMusicTag{};
    try {
        EnsureId3v1Decoder();
        TMusicTag read_tag;
        if (!read(read_tag))
            return false;
        tag = std::move(read_tag);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool ReadMusicTagFile(const std::string& path, TMusicTag& tag)
{
    return Guarded(tag, [&](TMusicTag& out) {
        // Opening a FIFO or a device would block or never end.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        TagLib::FileStream stream(path.c_str(), true);
        return stream.isOpen() && ReadStream(path, stream, out);
    });
}

bool ReadMusicTagMemory(const TMemoryFile& file, TMusicTag& tag)
{
    return Guarded(tag, [&](TMusicTag& out) {
        if (file.Data.size() > UINT_MAX) // TagLib 1.x sizes are unsigned int
            return false;
        TagLib::ByteVectorStream stream(
            TagLib::ByteVector(file.Data.data(), static_cast<unsigned int>(file.Data.size())));
        return ReadStream(file.Name, stream, out);
    });
}

} // namespace ts
