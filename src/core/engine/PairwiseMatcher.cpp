#include "engine/PairwiseMatcher.h"

#include "engine/CompareImage.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace ts {

void TPairwiseMatcher::ForEachLaterCandidate(std::size_t k, const std::function<void(std::size_t)>& visit) const
{
    const std::vector<std::uint32_t>& bucket = buckets_[bucketOf_[k]];
    for (std::size_t r = rankInBucket_[k] + 1; r < bucket.size(); ++r)
        visit(bucket[r]);
}

void TPairwiseMatcher::SetBlockingKeys(const std::vector<std::string>& keys)
{
    std::unordered_map<std::string_view, std::uint32_t> bucketByKey;
    bucketOf_.resize(keys.size());
    rankInBucket_.resize(keys.size());
    for (std::size_t position = 0; position < keys.size(); ++position) {
        const auto [found, added] = bucketByKey.try_emplace(keys[position], static_cast<std::uint32_t>(buckets_.size()));
        if (added)
            buckets_.emplace_back();
        std::vector<std::uint32_t>& bucket = buckets_[found->second];
        bucketOf_[position] = found->second;
        rankInBucket_[position] = static_cast<std::uint32_t>(bucket.size());
        bucket.push_back(static_cast<std::uint32_t>(position));
    }
}

namespace {

// Length-prefixed, so that two fields can never run into each other.
void AppendKeyPart(std::string& key, const void* data, std::size_t length)
{
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(static_cast<const char*>(data), length);
}

// Texts similar to 100 % need not be equal ("ABCDEFGH" and "EFGHABCD" share two
// chunks that cover both), but they are always made of the same characters.
void AppendCharacters(std::string& key, TText text)
{
    std::sort(text.begin(), text.end());
    AppendKeyPart(key, text.data(), text.size() * sizeof(char32_t));
}

class TPropertyMatcher final : public TPairwiseMatcher {
public:
    TPropertyMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions) : options_(list.Options())
    {
        std::vector<std::string> blocking;
        for (const std::int32_t index : positions) {
            keys_.push_back(MakePropertyKey(list[index]));
            const TPropertyKey& key = keys_.back();
            std::string block;
            if (options_.UseFilePropertySize)
                AppendKeyPart(block, &key.Size, sizeof key.Size);
            if (options_.UseFilePropertyName && options_.FilePropertyNamePercent >= 100)
                AppendCharacters(block, key.Stem);
            if (options_.UseFilePropertyExt && options_.FilePropertyExtPercent >= 100)
                AppendCharacters(block, key.Extension);
            blocking.push_back(std::move(block));
        }
        SetBlockingKeys(blocking);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return options_.MatchProperties(keys_[seed], keys_[candidate]) == 0;
    }

private:
    const TSearchOptions& options_;
    std::vector<TPropertyKey> keys_;
};

class TMusicMatcher final : public TPairwiseMatcher {
public:
    TMusicMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions) : options_(list.Options())
    {
        std::vector<std::string> blocking;
        for (const std::int32_t index : positions) {
            keys_.push_back(MakeMusicKey(list[index]));
            const TMusicKey& key = keys_.back();
            std::string block;
            if (options_.UseMusicTagAlbumDiffer)
                AppendKeyPart(block, key.Album.data(), key.Album.size());
            if (options_.UseMusicTagArtist && options_.MusicTagArtistPercent >= 100)
                AppendCharacters(block, key.Artist);
            if (options_.UseMusicTagSong && options_.MusicTagSongPercent >= 100)
                AppendCharacters(block, key.SongName);
            blocking.push_back(std::move(block));
        }
        SetBlockingKeys(blocking);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return options_.MatchMusic(keys_[seed], keys_[candidate]) == 0;
    }

private:
    const TSearchOptions& options_;
    std::vector<TMusicKey> keys_;
};

// Images are similar only when every cell's mean agrees to 90 %, so two similar
// images lie in the same or a neighbouring band of width 1/0.9 in every cell.
// Indexing four cells spread over the picture by band leaves a seed few candidates
// to compare; the matching itself stays TDataImage::Similar.
class TImageMatcher final : public TPairwiseMatcher {
public:
    TImageMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions)
    {
        for (const std::int32_t index : positions)
            images_.push_back(list[index].Image.get());
        for (std::size_t position = 0; position < images_.size(); ++position)
            index_[Key(Bands(position))].push_back(static_cast<std::uint32_t>(position));
    }

    void ForEachLaterCandidate(std::size_t k, const std::function<void(std::size_t)>& visit) const override
    {
        const TBands bands = Bands(k);
        std::vector<std::uint32_t> candidates;
        TBands neighbour{};
        for (int step = 0; step < 81; ++step) { // 3^4 neighbouring bands
            int rest = step;
            for (std::size_t d = 0; d < kIndexedCells.size(); ++d, rest /= 3)
                neighbour[d] = bands[d] == kZeroBand ? kZeroBand : bands[d] + rest % 3 - 1;
            const auto found = index_.find(Key(neighbour));
            if (found == index_.end())
                continue;
            const std::vector<std::uint32_t>& list = found->second;
            for (auto it = std::upper_bound(list.begin(), list.end(), static_cast<std::uint32_t>(k)); it != list.end(); ++it)
                candidates.push_back(*it);
        }
        // Neighbouring bands can share a list (a zero band is its own only neighbour).
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const std::uint32_t candidate : candidates)
            visit(candidate);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return images_[seed] && images_[candidate] && TDataImage::Similar(*images_[seed], *images_[candidate]);
    }

private:
    static constexpr std::array<std::pair<int, int>, 4> kIndexedCells{{{2, 2}, {7, 2}, {2, 5}, {7, 5}}};
    static constexpr int kZeroBand = -1000000; // a mean of 0 agrees only with 0
    using TBands = std::array<int, 4>;

    TBands Bands(std::size_t position) const
    {
        // A hair wider than 1/0.9, so rounding never puts agreeing means two bands apart.
        static const double width = std::log(1.0 / 0.9) * 1.001;
        TBands bands{};
        for (std::size_t d = 0; d < kIndexedCells.size(); ++d) {
            const auto mean = static_cast<std::uint32_t>(images_[position]->Cells[kIndexedCells[d].first][kIndexedCells[d].second].Mean);
            bands[d] = mean == 0 ? kZeroBand : static_cast<int>(std::floor(std::log(static_cast<double>(mean)) / width));
        }
        return bands;
    }

    static std::uint64_t Key(const TBands& bands)
    {
        std::uint64_t key = 0;
        for (const int band : bands)
            key = key * 0x100000001B3ull ^ static_cast<std::uint32_t>(band);
        return key;
    }

    std::vector<const TDataImage*> images_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> index_;
};

} // namespace

std::unique_ptr<TPairwiseMatcher> MakePairwiseMatcher(const TUseFileList& list, int method,
                                                      const std::vector<std::int32_t>& positions)
{
    switch (method) {
    case smImage:
        return std::make_unique<TImageMatcher>(list, positions);
    case smMusicTag:
        return std::make_unique<TMusicMatcher>(list, positions);
    case smProperty:
        return std::make_unique<TPropertyMatcher>(list, positions);
    default:
        throw std::logic_error("method " + std::to_string(method) + " has no pairwise test");
    }
}

} // namespace ts
