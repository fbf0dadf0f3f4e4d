#pragma once
// The options of the music-tag and property methods and the duplicate-folder switch.

#include "engine/Similarity.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ts {

class TUseFileProperty;

// What the property test compares, prepared once per record. The texts hold only
// their compared parts, so that whatever is derived from a key agrees with the test.
struct TPropertyKey {
    std::int64_t Size = 0;
    TText Stem;      // upper-cased name without extension
    TText Extension; // upper-cased extension with its dot
};
TPropertyKey MakePropertyKey(const TUseFileProperty& record);

// What the music test compares, prepared once per record; the texts as in TPropertyKey.
struct TMusicKey {
    TText Artist;   // cleaned
    TText SongName; // cleaned
    std::string Album;
};
TMusicKey MakeMusicKey(const TUseFileProperty& record);

class TSearchOptions {
public:
    bool UseMusicTagArtist = true;
    std::int32_t MusicTagArtistPercent = 100;
    bool UseMusicTagSong = true;
    std::int32_t MusicTagSongPercent = 100;
    bool UseMusicTagAlbumDiffer = true;
    bool UseFilePropertyName = true;
    std::int32_t FilePropertyNamePercent = 100;
    bool UseFilePropertyExt = true;
    std::int32_t FilePropertyExtPercent = 100;
    bool UseFilePropertySize = true;
    bool SearchForDuplicateFolders = false;

    void SetDefaults();
    // One line of the eleven keys; booleans "1"/"0".
    std::string WriteText() const;
    // Booleans are true exactly for a trimmed "1"; a percentage that is no number
    // throws EConvertError, keeping the values read before it.
    void ReadText(std::string_view line);

    // 0 for a match, -1 otherwise; the seed comes first.
    int MatchMusic(const TUseFileProperty& seed, const TUseFileProperty& candidate) const;
    int MatchMusic(const TMusicKey& seed, const TMusicKey& candidate) const;
    int MatchProperties(const TUseFileProperty& seed, const TUseFileProperty& candidate) const;
    int MatchProperties(const TPropertyKey& seed, const TPropertyKey& candidate) const;

    bool operator==(const TSearchOptions&) const = default;
};

} // namespace ts
