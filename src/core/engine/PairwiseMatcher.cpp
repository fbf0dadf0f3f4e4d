#include "engine/PairwiseMatcher.h"

#include "engine/CompareImage.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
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

constexpr std::size_t kPulseSteps = 256;

// Calls pulse on every kPulseSteps-th step.
class TPulse {
public:
    explicit TPulse(const std::function<void()>& pulse) : pulse_(pulse) {}
    void Step()
    {
        if (++steps_ % kPulseSteps == 0)
            pulse_();
    }

private:
    const std::function<void()>& pulse_;
    std::size_t steps_ = 0;
};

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
    TPropertyMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                     const std::function<void()>& pulse)
        : options_(list.Options())
    {
        TPulse step(pulse);
        std::vector<std::string> blocking;
        for (const std::int32_t index : positions) {
            step.Step();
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
    TMusicMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                  const std::function<void()>& pulse)
        : options_(list.Options())
    {
        TPulse step(pulse);
        std::vector<std::string> blocking;
        for (const std::int32_t index : positions) {
            step.Step();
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
// Bucketing by the bands of four cells spread over the picture, only images of
// neighbouring buckets are compared, each pair once, up front; a seed then visits
// exactly its later similar images. Similarity is symmetric, so the groups are
// those of comparing every later image with the seed.
class TImageMatcher final : public TPairwiseMatcher {
public:
    TImageMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                  const std::function<void()>& pulse)
    {
        TPulse step(pulse);
        for (const std::int32_t index : positions)
            images_.push_back(list[index].Image.get());
        std::map<TBands, std::vector<std::uint32_t>> buckets;
        for (std::size_t position = 0; position < images_.size(); ++position)
            buckets[Bands(position)].push_back(static_cast<std::uint32_t>(position));

        similar_.resize(images_.size());
        for (const auto& [bands, members] : buckets) {
            for (const TBands& offset : ForwardOffsets()) {
                TBands neighbour = bands;
                for (std::size_t d = 0; d < neighbour.size(); ++d)
                    neighbour[d] = bands[d] == kZeroBand ? (offset[d] == 0 ? kZeroBand : kNoBand) : bands[d] + offset[d];
                const auto found = buckets.find(neighbour);
                if (found == buckets.end())
                    continue;
                const bool same = offset == TBands{};
                for (std::size_t m = 0; m < members.size(); ++m)
                    for (std::size_t n = same ? m + 1 : 0; n < found->second.size(); ++n) {
                        step.Step();
                        Note(members[m], found->second[n]);
                    }
            }
        }
        for (std::vector<std::uint32_t>& later : similar_)
            std::sort(later.begin(), later.end());
    }

    void ForEachLaterCandidate(std::size_t k, const std::function<void(std::size_t)>& visit) const override
    {
        for (const std::uint32_t candidate : similar_[k])
            visit(candidate);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return TDataImage::Similar(*images_[seed], *images_[candidate]);
    }

private:
    static constexpr std::array<std::pair<int, int>, 4> kIndexedCells{{{2, 2}, {7, 2}, {2, 5}, {7, 5}}};
    static constexpr int kZeroBand = -1000000; // a mean of 0 agrees only with 0
    static constexpr int kNoBand = -2000000;
    using TBands = std::array<int, 4>;

    // The 3^4 offsets of a bucket and its neighbours, each unordered pair of buckets once:
    // the zero offset and those whose first non-zero step is positive.
    static const std::vector<TBands>& ForwardOffsets()
    {
        static const std::vector<TBands> offsets = [] {
            std::vector<TBands> result;
            for (int step = 0; step < 81; ++step) {
                TBands offset{};
                int rest = step;
                for (int& value : offset) {
                    value = rest % 3 - 1;
                    rest /= 3;
                }
                const auto first = std::find_if(offset.begin(), offset.end(), [](int v) { return v != 0; });
                if (first == offset.end() || *first > 0)
                    result.push_back(offset);
            }
            return result;
        }();
        return offsets;
    }

    TBands Bands(std::size_t position) const
    {
        // A hair wider than 1/0.9, so rounding never puts agreeing means two bands apart.
        static const double width = std::log(1.0 / 0.9) * 1.001;
        TBands bands{};
        for (std::size_t d = 0; d < kIndexedCells.size(); ++d) {
            const auto mean =
                static_cast<std::uint32_t>(images_[position]->Cells[kIndexedCells[d].first][kIndexedCells[d].second].Mean);
            bands[d] = mean == 0 ? kZeroBand : static_cast<int>(std::floor(std::log(static_cast<double>(mean)) / width));
        }
        return bands;
    }

    void Note(std::uint32_t a, std::uint32_t b)
    {
        if (TDataImage::Similar(*images_[a], *images_[b]))
            similar_[std::min(a, b)].push_back(std::max(a, b));
    }

    std::vector<const TDataImage*> images_;
    std::vector<std::vector<std::uint32_t>> similar_; // per position, the later similar positions
};

} // namespace

std::unique_ptr<TPairwiseMatcher> MakePairwiseMatcher(const TUseFileList& list, int method,
                                                      const std::vector<std::int32_t>& positions,
                                                      const std::function<void()>& pulse)
{
    switch (method) {
    case smImage:
        return std::make_unique<TImageMatcher>(list, positions, pulse);
    case smMusicTag:
        return std::make_unique<TMusicMatcher>(list, positions, pulse);
    case smProperty:
        return std::make_unique<TPropertyMatcher>(list, positions, pulse);
    default:
        throw std::logic_error("method " + std::to_string(method) + " has no pairwise test");
    }
}

} // namespace ts
