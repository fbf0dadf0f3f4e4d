/*
 * Writes and reads the options line through one table of member pointers, builds the keys that the
 * music and property tests compare, and runs those tests. Each table row names a key and points at
 * a bool or a percentage member, and WriteText and ReadText walk the rows in the same order. Each
 * Match function returns -1 at the first enabled test that fails and 0 when all enabled tests
 * pass.
 */
#include "engine/SearchOptions.h"

#include "engine/FileRecord.h"
#include "engine/KeyValueText.h"
#include "engine/SearchMethods.h"
#include "shell/Diverse.h"

#include <limits>

namespace ts {

namespace {

// One table drives both writing and reading, so the key order cannot drift apart.
struct TOptionField {
    std::string_view Key;
    // Exactly one of Flag and Percent is set in each row. A row without Flag is handled as a
    // percentage.
    bool TSearchOptions::*Flag = nullptr;
    std::int32_t TSearchOptions::*Percent = nullptr;
};

const TOptionField kFields[] = {
    {"UseMusicTagArtist", &TSearchOptions::UseMusicTagArtist},
    {"MusicTagArtistPercent", nullptr, &TSearchOptions::MusicTagArtistPercent},
    {"UseMusicTagSong", &TSearchOptions::UseMusicTagSong},
    {"MusicTagSongPercent", nullptr, &TSearchOptions::MusicTagSongPercent},
    {"UseMusicTagAlbumDiffer", &TSearchOptions::UseMusicTagAlbumDiffer},
    {"UseFilePropertyName", &TSearchOptions::UseFilePropertyName},
    {"FilePropertyNamePercent", nullptr, &TSearchOptions::FilePropertyNamePercent},
    {"UseFilePropertyExt", &TSearchOptions::UseFilePropertyExt},
    {"FilePropertyExtPercent", nullptr, &TSearchOptions::FilePropertyExtPercent},
    {"UseFilePropertySize", &TSearchOptions::UseFilePropertySize},
    {"SearchForDuplicateFolders", &TSearchOptions::SearchForDuplicateFolders},
};

// The value is parsed as a 64-bit integer and narrowed only after a range check. Text that does
// not parse, or a number outside int32, throws EConvertError carrying the value and the key.
std::int32_t ReadPercent(std::string_view line, std::string_view key)
{
    const std::string value = ReadKeyValue(line, key);
    long long number = 0;
    if (!ParseInt64Value(value, number) || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        throw EConvertError(TErrorCode::NotANumber, {value, std::string(key)});
    return static_cast<std::int32_t>(number);
}

} // namespace

TPropertyKey MakePropertyKey(const TUseFileProperty& record)
{
    const std::string_view name = record.Item.FileName;
    // Both parts are upper-cased and cut to their compared part before they are stored, so
    // "Photo.jpg" gives stem "PHOTO" and extension ".JPG".
    return {record.Item.Size, TText(ComparedPart(UpperText(FileStem(name)))),
            TText(ComparedPart(UpperText(FileExtension(name))))};
}

TMusicKey MakeMusicKey(const TUseFileProperty& record)
{
    const TMusicTag& tag = record.MusicTag();
    // Artist and song are trimmed, upper-cased, stripped of punctuation and cut. The album is kept
    // byte for byte.
    return {TText(ComparedPart(CleanTagText(tag.Artist))), TText(ComparedPart(CleanTagText(tag.SongName))),
            tag.Album};
}

void TSearchOptions::SetDefaults()
{
    *this = TSearchOptions();
}

std::string TSearchOptions::WriteText() const
{
    std::string line;
    for (const TOptionField& field : kFields) {
        if (field.Flag)
            AppendKeyValue(line, field.Key, this->*field.Flag ? "1" : "0");
        else
            AppendKeyValue(line, field.Key, std::to_string(this->*field.Percent));
    }
    return line;
}

void TSearchOptions::ReadText(std::string_view line)
{
    // Fields are set one by one: after a bad percentage the ones before it keep their new values.
    for (const TOptionField& field : kFields) {
        if (field.Flag)
            this->*field.Flag = TrimBlanks(ReadKeyValue(line, field.Key)) == "1";
        else
            this->*field.Percent = ReadPercent(line, field.Key);
    }
}

int TSearchOptions::MatchMusic(const TUseFileProperty& seed, const TUseFileProperty& candidate) const
{
    return MatchMusic(MakeMusicKey(seed), MakeMusicKey(candidate));
}

int TSearchOptions::MatchMusic(const TMusicKey& seed, const TMusicKey& candidate) const
{
    // Similarity is measured against the longer text. An empty side scores 0, so it fails every
    // threshold above 0. With the default of 100, only equal compared parts pass.
    if (UseMusicTagArtist && SimilarityPercent(seed.Artist, candidate.Artist) < MusicTagArtistPercent)
        return -1;
    if (UseMusicTagSong && SimilarityPercent(seed.SongName, candidate.SongName) < MusicTagSongPercent)
        return -1;
    // Albums are taken as written: a differing spelling is a different album.
    if (UseMusicTagAlbumDiffer && seed.Album != candidate.Album)
        return -1;
    return 0;
}

int TSearchOptions::MatchProperties(const TUseFileProperty& seed, const TUseFileProperty& candidate) const
{
    return MatchProperties(MakePropertyKey(seed), MakePropertyKey(candidate));
}

int TSearchOptions::MatchProperties(const TPropertyKey& seed, const TPropertyKey& candidate) const
{
    // Cheapest test first.
    if (UseFilePropertySize && seed.Size != candidate.Size)
        return -1;
    if (UseFilePropertyName && NamePartSimilarityPercent(seed.Stem, candidate.Stem) < FilePropertyNamePercent)
        return -1;
    // NamePartSimilarityPercent scores two empty parts as 100, so two names without an extension
    // match on extension.
    if (UseFilePropertyExt && NamePartSimilarityPercent(seed.Extension, candidate.Extension) < FilePropertyExtPercent)
        return -1;
    return 0;
}

} // namespace ts
