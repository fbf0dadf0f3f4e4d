#include "engine/PairwiseMatcher.h"

#include "engine/CompareImage.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"

#include <algorithm>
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

class TImageMatcher final : public TPairwiseMatcher {
public:
    TImageMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions)
    {
        for (const std::int32_t index : positions)
            images_.push_back(list[index].Image.get());
        SetBlockingKeys(std::vector<std::string>(positions.size()));
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return images_[seed] && images_[candidate] && TDataImage::Similar(*images_[seed], *images_[candidate]);
    }

private:
    std::vector<const TDataImage*> images_;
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
