#include "engine/PairwiseMatcher.h"

#include "engine/CompareImage.h"
#include "engine/ParallelFor.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace ts {

namespace {

// Calls pulse once per period steps. Making a record's keys costs about as much
// as 256 steps over the entries of the lists.
class TPulse {
public:
    static constexpr std::size_t kRecordSteps = 256;
    static constexpr std::size_t kEntrySteps = 65536;

    TPulse(const std::function<void()>& pulse, std::size_t period) : pulse_(pulse), period_(period) {}
    void Step(std::size_t steps = 1)
    {
        steps_ += steps;
        if (steps_ >= period_) {
            pulse_();
            steps_ = 0;
        }
    }

private:
    const std::function<void()>& pulse_;
    const std::size_t period_;
    std::size_t steps_ = 0;
};

std::uint64_t HashBytes(const void* data, std::size_t length)
{
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), length));
}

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

// Lists of positions that share a key, for finding a seed's partners. A key
// stands for what two records must have in common to match; keys are hashed,
// and a collision only offers a record that the full test then turns down.
class TPostings {
public:
    // Positions must come in ascending order.
    void Add(std::uint64_t key, std::uint32_t position) { entries_.push_back({key, position}); }

    void Build(std::size_t count, const std::function<void()>& pulse)
    {
        TPulse step(pulse, TPulse::kEntrySteps);
        SortEntries(step);
        std::vector<std::uint32_t> listsPerPosition(count + 1, 0);
        ForEachRun(step, [&](std::size_t first, std::size_t last) {
            for (std::size_t e = first; e < last; ++e)
                ++listsPerPosition[entries_[e].Position + 1];
        });
        for (std::size_t p = 1; p <= count; ++p)
            listsPerPosition[p] += listsPerPosition[p - 1];
        listsOfStart_ = listsPerPosition;
        listsOf_.resize(listsOfStart_.back());
        ForEachRun(step, [&](std::size_t first, std::size_t last) {
            const auto list = static_cast<std::uint32_t>(listStart_.size());
            listStart_.push_back(static_cast<std::uint32_t>(members_.size()));
            listLive_.push_back(static_cast<std::uint32_t>(last - first));
            for (std::size_t e = first; e < last; ++e) {
                members_.push_back(entries_[e].Position);
                listsOf_[listsPerPosition[entries_[e].Position]++] = list;
            }
        });
        entries_ = {};
    }

    // f(member) for every member of position's lists that taken(member) does not
    // exclude; excluded members are dropped for good. A member of several lists
    // comes once per list.
    template <typename TTaken, typename TVisit>
    void ForEachLive(std::size_t position, const TTaken& taken, const TVisit& f)
    {
        for (std::uint32_t l = listsOfStart_[position]; l < listsOfStart_[position + 1]; ++l) {
            const std::uint32_t list = listsOf_[l];
            std::uint32_t* const members = members_.data() + listStart_[list];
            std::uint32_t kept = 0;
            for (std::uint32_t r = 0; r < listLive_[list]; ++r) {
                const std::uint32_t member = members[r];
                if (taken(member))
                    continue;
                members[kept++] = member;
                f(member);
            }
            listLive_[list] = kept;
        }
    }

private:
    struct TEntry {
        std::uint64_t Key;
        std::uint32_t Position;
    };

    // By key, positions ascending within a key. Split by the top bits first, so
    // that many entries are sorted in slices with a pulse in between.
    void SortEntries(TPulse& step)
    {
        constexpr int kSliceBits = 8;
        std::vector<std::size_t> sliceStart((1U << kSliceBits) + 1, 0);
        const auto slice = [](const TEntry& e) { return static_cast<std::size_t>(e.Key >> (64 - kSliceBits)); };
        for (const TEntry& e : entries_) {
            step.Step();
            ++sliceStart[slice(e) + 1];
        }
        for (std::size_t s = 1; s < sliceStart.size(); ++s)
            sliceStart[s] += sliceStart[s - 1];
        std::vector<TEntry> sorted(entries_.size());
        std::vector<std::size_t> next(sliceStart.begin(), sliceStart.end() - 1);
        for (const TEntry& e : entries_) {
            step.Step();
            sorted[next[slice(e)]++] = e; // stable: positions stay ascending
        }
        entries_ = std::move(sorted);
        for (std::size_t s = 0; s + 1 < sliceStart.size(); ++s) {
            const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(sliceStart[s]);
            const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(sliceStart[s + 1]);
            std::stable_sort(first, last, [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
            // Sorting costs some steps per entry.
            step.Step(8 * (sliceStart[s + 1] - sliceStart[s]));
        }
    }

    // f(first, last) for each run of equal keys with two or more positions: a
    // list with a single member offers no partner.
    template <typename TRun>
    void ForEachRun(TPulse& step, const TRun& f) const
    {
        for (std::size_t first = 0; first < entries_.size();) {
            std::size_t last = first + 1;
            while (last < entries_.size() && entries_[last].Key == entries_[first].Key)
                ++last;
            step.Step(last - first);
            if (last - first > 1)
                f(first, last);
            first = last;
        }
    }

    std::vector<TEntry> entries_;
    std::vector<std::uint32_t> members_; // the lists one after another
    std::vector<std::uint32_t> listStart_;
    std::vector<std::uint32_t> listLive_; // members not yet dropped, at the list's start
    std::vector<std::uint32_t> listsOf_;  // per position, its lists
    std::vector<std::uint32_t> listsOfStart_;
};

// A seed's candidates are the untaken members of its lists. Every earlier position
// is taken by then (a seed or grouped), so what the lists still hold lies after the
// seed. Whether a candidate matches does not depend on the others, so many are
// tested on all cores at once, and only the matches are put in ascending order.
class TIndexedMatcher : public TPairwiseMatcher {
public:
    void TakeLaterMatches(std::size_t seed, const std::function<void(std::size_t)>& visit,
                          const std::function<void()>& compared) override
    {
        Take(seed);
        candidates_.clear();
        const auto stamp = static_cast<std::uint32_t>(seed + 1);
        Collect(seed, [&](std::uint32_t member) {
            if (seen_[member] != stamp) {
                seen_[member] = stamp;
                candidates_.push_back(member);
            }
        });
        matched_.assign(candidates_.size(), 0);
        // In pieces, so that progress and a stop are seen between them: pieces that
        // take a few milliseconds, whatever a comparison costs.
        for (std::size_t from = 0; from < candidates_.size();) {
            const std::size_t count = std::min(piece_, candidates_.size() - from);
            const auto start = std::chrono::steady_clock::now();
            parallel_.Run(count, [&](std::size_t first, std::size_t last) {
                for (std::size_t c = from + first; c < from + last; ++c)
                    matched_[c] = Matches(seed, candidates_[c]);
            });
            const auto took = std::chrono::steady_clock::now() - start;
            if (took < std::chrono::milliseconds(2) && piece_ < kLargestPiece)
                piece_ *= 2;
            else if (took > std::chrono::milliseconds(8) && piece_ > 1)
                piece_ /= 2;
            for (std::size_t c = 0; c < count; ++c)
                compared();
            from += count;
        }
        matches_.clear();
        for (std::size_t c = 0; c < candidates_.size(); ++c)
            if (matched_[c])
                matches_.push_back(candidates_[c]);
        std::sort(matches_.begin(), matches_.end());
        for (const std::uint32_t match : matches_) {
            Take(match);
            visit(match);
        }
    }

protected:
    explicit TIndexedMatcher(std::size_t count)
        : TPairwiseMatcher(count), seen_(count, 0), parallel_(TWorkerPool::DefaultThreadCount())
    {
    }

    virtual bool Matches(std::size_t seed, std::size_t candidate) const = 0;

    using TOffer = std::function<void(std::uint32_t)>;
    // Offers the seed's candidates, each at least once: the untaken members of its lists.
    virtual void Collect(std::size_t seed, const TOffer& offer)
    {
        postings_.ForEachLive(seed, [this](std::uint32_t member) { return Taken(member); }, offer);
    }

    TPostings postings_;

private:
    std::vector<std::uint32_t> seen_; // the last seed + 1 that offered the position
    std::vector<std::uint32_t> candidates_;
    static constexpr std::size_t kLargestPiece = 16384;

    std::vector<char> matched_; // per candidate
    std::vector<std::uint32_t> matches_;
    TParallelFor parallel_;
    std::size_t piece_ = 8; // candidates tested between two looks at the progress
};

// How the property test treats one text: a percentage of 0 or less lets every
// pair pass, one above 100 none, 100 asks for the same characters, anything
// between for a common chunk of 4 characters (or equal short texts).
enum class TTextRule { Ignored, Never, SameCharacters, CommonChunk };

TTextRule RuleOf(bool used, std::int32_t percent)
{
    if (!used || percent <= 0)
        return TTextRule::Ignored;
    if (percent > 100)
        return TTextRule::Never;
    return percent == 100 ? TTextRule::SameCharacters : TTextRule::CommonChunk;
}

// Common chunks are at most as long as the shorter text and count against the longer.
bool LengthsCanReach(std::size_t a, std::size_t b, std::int32_t percent)
{
    return std::min(a, b) * 100 >= static_cast<std::size_t>(percent) * std::max(a, b);
}

constexpr std::size_t kChunk = 4;

// The number of ways to choose k of n, or more than cap.
std::size_t ChooseUpTo(std::size_t n, std::size_t k, std::size_t cap)
{
    std::size_t result = 1;
    for (std::size_t i = 1; i <= k && result <= cap; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// Below 100 %, a text matches only an equal text or one that shares a chunk of at
// least 4 characters: a short text needs its equal, a longer one is listed under
// each run of 4 characters it holds. Runs such as "FILE" or "IMG_" are shared by
// many names that do not match at a high percentage, so where few sets of
// characters suffice, a text is listed under those instead: the chunks of two
// matching texts are made of the same characters, at least K of them, K the share
// of the longer length, so both hold a common set of K characters.
class TPropertyMatcher final : public TIndexedMatcher {
public:
    TPropertyMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                     const std::function<void()>& pulse)
        : TIndexedMatcher(positions.size()), options_(list.Options()),
          name_(RuleOf(options_.UseFilePropertyName, options_.FilePropertyNamePercent)),
          extension_(RuleOf(options_.UseFilePropertyExt, options_.FilePropertyExtPercent)),
          chunkPercent_(name_ == TTextRule::CommonChunk ? options_.FilePropertyNamePercent : options_.FilePropertyExtPercent),
          kinds_(positions.size(), TKind::None)
    {
        TPulse step(pulse, TPulse::kRecordSteps);
        keys_.reserve(positions.size());
        for (const std::int32_t index : positions) {
            step.Step();
            keys_.push_back(MakePropertyKey(list[index]));
            Classify(static_cast<std::uint32_t>(keys_.size() - 1));
        }
        if (name_ == TTextRule::CommonChunk || extension_ == TTextRule::CommonChunk) {
            const bool anyLong = std::find(kinds_.begin(), kinds_.end(), TKind::Long) != kinds_.end();
            const bool anyFew = std::find(kinds_.begin(), kinds_.end(), TKind::FewSets) != kinds_.end();
            for (std::uint32_t position = 0; position < keys_.size(); ++position) {
                step.Step();
                AddChunkKeys(position, anyLong, anyFew);
            }
        }
        if (name_ == TTextRule::CommonChunk || extension_ == TTextRule::CommonChunk)
            KeepPairs(step);
        postings_.Build(keys_.size(), pulse);
        runs_.Build(keys_.size(), pulse);
        runsOfLong_.Build(keys_.size(), pulse);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        if (!pairsStart_.empty() && !ShareEnoughPairs(seed, candidate))
            return false;
        const TPropertyKey& a = keys_[seed];
        const TPropertyKey& b = keys_[candidate];
        if (name_ == TTextRule::CommonChunk
            && !LengthsCanReach(a.Stem.size(), b.Stem.size(), options_.FilePropertyNamePercent))
            return false;
        if (extension_ == TTextRule::CommonChunk
            && !LengthsCanReach(a.Extension.size(), b.Extension.size(), options_.FilePropertyExtPercent))
            return false;
        return options_.MatchProperties(a, b) == 0;
    }

private:
    // None: matches nothing. Block: listed under its block. Short: under its block and
    // text. FewSets: under its sets of characters, and in runs_ for long partners.
    // Long: under its runs of 4 characters.
    enum class TKind : std::uint8_t { None, Block, Short, FewSets, Long };

    // A set of characters shorter than this is shared by too many texts to tell much.
    static constexpr std::size_t kSmallestSet = 6;
    static constexpr std::size_t kMostSets = 32;

    void Collect(std::size_t seed, const TOffer& offer) override
    {
        const auto taken = [this](std::uint32_t member) { return Taken(member); };
        postings_.ForEachLive(seed, taken, offer);
        if (kinds_[seed] == TKind::Long)
            runs_.ForEachLive(seed, taken, offer);
        else
            runsOfLong_.ForEachLive(
                seed, [this](std::uint32_t member) { return Taken(member) || kinds_[member] != TKind::Long; }, offer);
    }

    // Most candidates that share characters or runs with a seed share too few of
    // their adjacent pairs to match, which is far cheaper to count than chunks.
    void KeepPairs(TPulse& step)
    {
        pairsStart_.reserve(keys_.size() + 1);
        pairsStart_.push_back(0);
        for (std::uint32_t position = 0; position < keys_.size(); ++position) {
            step.Step();
            const std::vector<std::uint32_t> sorted = SortedPairs(*Chunked(position));
            pairs_.insert(pairs_.end(), sorted.begin(), sorted.end());
            pairsStart_.push_back(static_cast<std::uint32_t>(pairs_.size()));
        }
    }

    // Read from the pairs alone, which are near each other in memory, unlike the texts.
    // Equal texts share all their pairs, at least as many as any bound asks.
    bool ShareEnoughPairs(std::size_t seed, std::size_t candidate) const
    {
        const std::size_t aPairs = pairsStart_[seed + 1] - pairsStart_[seed];
        const std::size_t bPairs = pairsStart_[candidate + 1] - pairsStart_[candidate];
        // Texts shorter than a chunk match only their equals.
        if (std::min(aPairs, bPairs) + 1 < kChunk)
            return true;
        if (!LengthsCanReach(aPairs + 1, bPairs + 1, chunkPercent_))
            return false;
        const int needed = CommonPairsNeeded(std::min(aPairs, bPairs) + 1, std::max(aPairs, bPairs) + 1, chunkPercent_);
        const std::uint32_t* pairs = pairs_.data();
        return CommonPairCount(pairs + pairsStart_[seed], aPairs, pairs + pairsStart_[candidate], bPairs, needed)
            >= needed;
    }

    const TText* Chunked(std::uint32_t position) const
    {
        if (name_ == TTextRule::CommonChunk)
            return &keys_[position].Stem;
        return extension_ == TTextRule::CommonChunk ? &keys_[position].Extension : nullptr;
    }

    // The sizes K of common character sets that partners of a text of this length
    // need, one per partner length the lengths allow, from the equal length up.
    std::vector<std::size_t> SetSizes(std::size_t length) const
    {
        std::vector<std::size_t> sizes;
        const auto percent = static_cast<std::size_t>(chunkPercent_);
        for (std::size_t partner = length; partner * percent <= 100 * length; ++partner) {
            const std::size_t size = (partner * percent + 99) / 100;
            if (sizes.empty() || sizes.back() != size)
                sizes.push_back(size);
        }
        return sizes;
    }

    bool HasFewSets(std::size_t length) const
    {
        std::size_t sets = 0;
        for (const std::size_t size : SetSizes(length)) {
            if (size < kSmallestSet)
                return false;
            sets += ChooseUpTo(length, length - size, kMostSets);
            if (sets > kMostSets)
                return false;
        }
        return true;
    }

    void Classify(std::uint32_t position)
    {
        const TPropertyKey& key = keys_[position];
        // An empty text is similar to another empty one only: a short text, listed under itself.
        if (name_ == TTextRule::Never || extension_ == TTextRule::Never)
            return;
        const TText* chunked = Chunked(position);
        if (chunked == nullptr) {
            kinds_[position] = TKind::Block;
            const std::string block = Block(key);
            postings_.Add(HashBytes(block.data(), block.size()), position);
        } else if (chunked->size() < kChunk) {
            kinds_[position] = TKind::Short;
        } else {
            kinds_[position] = HasFewSets(chunked->size()) ? TKind::FewSets : TKind::Long;
        }
    }

    // What must agree exactly.
    std::string Block(const TPropertyKey& key) const
    {
        std::string block;
        if (options_.UseFilePropertySize)
            AppendKeyPart(block, &key.Size, sizeof key.Size);
        if (name_ == TTextRule::SameCharacters)
            AppendCharacters(block, key.Stem);
        if (extension_ == TTextRule::SameCharacters)
            AppendCharacters(block, key.Extension);
        return block;
    }

    void AddChunkKeys(std::uint32_t position, bool anyLong, bool anyFew)
    {
        const TKind kind = kinds_[position];
        if (kind == TKind::None || kind == TKind::Block)
            return;
        std::string block = Block(keys_[position]);
        const TText& text = *Chunked(position);
        if (kind == TKind::Short) {
            AppendKeyPart(block, text.data(), text.size() * sizeof(char32_t));
            postings_.Add(HashBytes(block.data(), block.size()), position);
            return;
        }
        const std::uint64_t blockHash = HashBytes(block.data(), block.size());
        if (kind == TKind::FewSets)
            AddSets(position, blockHash, text);
        // Long texts find every partner through runs_; texts with few sets find their
        // long partners through runsOfLong_, which drops the others on first sight.
        if (anyLong) {
            Runs(blockHash, text);
            for (const std::uint64_t run : hashes_) {
                runs_.Add(run, position);
                if (anyFew)
                    runsOfLong_.Add(run, position);
            }
        }
    }

    void Runs(std::uint64_t blockHash, const TText& text)
    {
        hashes_.clear();
        for (std::size_t i = 0; i + kChunk <= text.size(); ++i) {
            std::array<std::uint64_t, 3> run{blockHash};
            std::copy_n(text.data() + i, kChunk, reinterpret_cast<char32_t*>(&run[1]));
            hashes_.push_back(HashBytes(run.data(), sizeof run));
        }
        Distinct(hashes_);
    }

    // Every set of K of the text's characters, for each size K partners may need.
    void AddSets(std::uint32_t position, std::uint64_t blockHash, TText sorted)
    {
        std::sort(sorted.begin(), sorted.end());
        hashes_.clear();
        std::vector<char32_t> set;
        for (const std::size_t size : SetSizes(sorted.size())) {
            // Leave out the characters at the ascending indexes in left.
            std::vector<std::size_t> left(sorted.size() - size);
            for (std::size_t i = 0; i < left.size(); ++i)
                left[i] = i;
            while (true) {
                // The block first, then the characters kept.
                set.assign({static_cast<char32_t>(blockHash), static_cast<char32_t>(blockHash >> 32)});
                for (std::size_t i = 0, l = 0; i < sorted.size(); ++i) {
                    if (l < left.size() && left[l] == i)
                        ++l;
                    else
                        set.push_back(sorted[i]);
                }
                hashes_.push_back(HashBytes(set.data(), set.size() * sizeof(char32_t)));
                std::size_t i = left.size();
                while (i > 0 && left[i - 1] == sorted.size() - left.size() + i - 1)
                    --i;
                if (i == 0)
                    break;
                ++left[i - 1];
                for (std::size_t j = i; j < left.size(); ++j)
                    left[j] = left[j - 1] + 1;
            }
        }
        Distinct(hashes_);
        for (const std::uint64_t hash : hashes_)
            postings_.Add(hash, position);
    }

    static void Distinct(std::vector<std::uint64_t>& hashes)
    {
        std::sort(hashes.begin(), hashes.end());
        hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    }

    const TSearchOptions& options_;
    const TTextRule name_;
    const TTextRule extension_;
    const std::int32_t chunkPercent_;
    std::vector<TPropertyKey> keys_;
    std::vector<TKind> kinds_;
    TPostings runs_;       // runs of 4 characters, looked up by long texts
    TPostings runsOfLong_; // the same, looked up by texts with few sets
    std::vector<std::uint32_t> pairs_; // the chunked texts' sorted pairs, one after another
    std::vector<std::uint32_t> pairsStart_;
    std::vector<std::uint64_t> hashes_;
};

class TMusicMatcher final : public TIndexedMatcher {
public:
    TMusicMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                  const std::function<void()>& pulse)
        : TIndexedMatcher(positions.size()), options_(list.Options())
    {
        TPulse step(pulse, TPulse::kRecordSteps);
        keys_.reserve(positions.size());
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
            postings_.Add(HashBytes(block.data(), block.size()), static_cast<std::uint32_t>(keys_.size() - 1));
        }
        postings_.Build(keys_.size(), pulse);
    }

    bool Matches(std::size_t seed, std::size_t candidate) const override
    {
        return options_.MatchMusic(keys_[seed], keys_[candidate]) == 0;
    }

private:
    const TSearchOptions& options_;
    std::vector<TMusicKey> keys_;
};

// Similarity depends on the cell means only, so pictures with equal means form
// one class: a seed takes its whole class and every untaken class similar to it
// at once, and no class is compared again once taken. Similar images lie in the
// same or a neighbouring band of width 1/0.9 in every cell, so only classes in
// neighbouring bands of four cells spread over the picture are compared.
class TImageMatcher final : public TPairwiseMatcher {
public:
    TImageMatcher(const TUseFileList& list, const std::vector<std::int32_t>& positions,
                  const std::function<void()>& pulse)
        : TPairwiseMatcher(positions.size())
    {
        TPulse step(pulse, TPulse::kRecordSteps);
        std::unordered_map<const TDataImage*, std::uint32_t, TMeansHash, TMeansEqual> classByMeans;
        classOf_.reserve(positions.size());
        for (const std::int32_t index : positions) {
            step.Step();
            const TDataImage* image = list[index].Image();
            const auto [found, added] = classByMeans.try_emplace(image, static_cast<std::uint32_t>(classImage_.size()));
            if (added)
                classImage_.push_back(image);
            classOf_.push_back(found->second);
        }
        FillBuckets();
        std::vector<std::uint32_t> sizes(classImage_.size() + 1, 0);
        for (const std::uint32_t c : classOf_)
            ++sizes[c + 1];
        for (std::size_t c = 1; c < sizes.size(); ++c)
            sizes[c] += sizes[c - 1];
        classStart_ = sizes;
        members_.resize(classOf_.size());
        for (std::size_t position = 0; position < classOf_.size(); ++position)
            members_[sizes[classOf_[position]]++] = static_cast<std::uint32_t>(position);
        classTaken_.assign(classImage_.size(), false);
    }

    void TakeLaterMatches(std::size_t seed, const std::function<void(std::size_t)>& visit,
                          const std::function<void()>& compared) override
    {
        Take(seed);
        const std::uint32_t own = classOf_[seed];
        classTaken_[own] = true;
        similar_.assign(1, own);
        for (const std::uint32_t bucket : Neighbours(own))
            TakeSimilarClasses(buckets_[bucket].Classes, own, compared);
        later_.clear();
        for (const std::uint32_t c : similar_)
            for (std::uint32_t m = classStart_[c]; m < classStart_[c + 1]; ++m)
                if (members_[m] > seed)
                    later_.push_back(members_[m]);
        if (similar_.size() > 1)
            std::sort(later_.begin(), later_.end());
        for (const std::uint32_t position : later_) {
            Take(position);
            visit(position);
        }
    }

private:
    static constexpr std::array<std::pair<int, int>, 4> kIndexedCells{{{2, 2}, {7, 2}, {2, 5}, {7, 5}}};
    static constexpr int kZeroBand = -1000000; // a mean of 0 agrees only with 0
    static constexpr int kNoBand = -2000000;
    using TBands = std::array<int, 4>;

    // A few cells besides the indexed ones, kept with the bucket's classes: most
    // images of neighbouring buckets differ in one of them, which this finds
    // without reading the image.
    static constexpr std::array<std::pair<int, int>, 3> kGlanceCells{{{0, 0}, {5, 4}, {9, 7}}};
    using TGlance = std::array<std::uint32_t, kGlanceCells.size()>;

    static TGlance Glance(const TDataImage& image)
    {
        TGlance glance{};
        for (std::size_t d = 0; d < kGlanceCells.size(); ++d)
            glance[d] = MeanOf(image, kGlanceCells[d].first, kGlanceCells[d].second);
        return glance;
    }

    static bool GlanceAgrees(const TGlance& a, const TGlance& b)
    {
        for (std::size_t d = 0; d < a.size(); ++d)
            if (!TDataImage::MeansAgree(a[d], b[d]))
                return false;
        return true;
    }

    struct TClassEntry {
        std::uint32_t Class;
        TGlance Means;
    };

    // What the similarity test reads of a mean.
    static std::uint32_t MeanOf(const TDataImage& image, int column, int row)
    {
        return static_cast<std::uint32_t>(image.Cells[column][row].Mean);
    }

    struct TMeansHash {
        std::size_t operator()(const TDataImage* image) const
        {
            std::array<std::uint32_t, TDataImage::kColumns * TDataImage::kRows> means{};
            for (int i = 0; i < TDataImage::kColumns; ++i)
                for (int j = 0; j < TDataImage::kRows; ++j)
                    means[static_cast<std::size_t>(i * TDataImage::kRows + j)] = MeanOf(*image, i, j);
            return HashBytes(means.data(), sizeof means);
        }
    };

    struct TMeansEqual {
        bool operator()(const TDataImage* a, const TDataImage* b) const
        {
            for (int i = 0; i < TDataImage::kColumns; ++i)
                for (int j = 0; j < TDataImage::kRows; ++j)
                    if (MeanOf(*a, i, j) != MeanOf(*b, i, j))
                        return false;
            return true;
        }
    };

    // The 3^4 offsets of a bucket and its neighbours.
    static const std::vector<TBands>& Offsets()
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
                result.push_back(offset);
            }
            return result;
        }();
        return offsets;
    }

    static TBands Bands(const TDataImage& image)
    {
        // A hair wider than 1/0.9, so rounding never puts agreeing means two bands apart.
        static const double width = std::log(1.0 / 0.9) * 1.001;
        TBands bands{};
        for (std::size_t d = 0; d < kIndexedCells.size(); ++d) {
            const std::uint32_t mean = MeanOf(image, kIndexedCells[d].first, kIndexedCells[d].second);
            bands[d] = mean == 0 ? kZeroBand : static_cast<int>(std::floor(std::log(static_cast<double>(mean)) / width));
        }
        return bands;
    }

    // One bucket per set of bands, the classes in each in ascending order. The bands
    // are kept sorted for finding neighbours: fewer cache misses than a hash table.
    void FillBuckets()
    {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> classBands;
        classBands.reserve(classImage_.size());
        for (std::uint32_t c = 0; c < classImage_.size(); ++c)
            classBands.emplace_back(BandsKey(Bands(*classImage_[c])), c);
        std::sort(classBands.begin(), classBands.end());
        bucketOf_.resize(classImage_.size());
        for (const auto& [bands, c] : classBands) {
            if (bucketBands_.empty() || bucketBands_.back() != bands) {
                bucketBands_.push_back(bands);
                buckets_.emplace_back();
            }
            buckets_.back().Classes.push_back({c, Glance(*classImage_[c])});
            bucketOf_[c] = static_cast<std::uint32_t>(buckets_.size() - 1);
        }
    }

    // The class's bucket and the buckets in neighbouring bands, found once per bucket.
    const std::vector<std::uint32_t>& Neighbours(std::uint32_t c)
    {
        TBucket& own = buckets_[bucketOf_[c]];
        if (own.NeighboursKnown)
            return own.Neighbours;
        const TBands bands = Bands(*classImage_[c]);
        for (const TBands& offset : Offsets()) {
            TBands neighbour = bands;
            for (std::size_t d = 0; d < neighbour.size(); ++d)
                neighbour[d] = bands[d] == kZeroBand ? (offset[d] == 0 ? kZeroBand : kNoBand) : bands[d] + offset[d];
            const std::uint64_t key = BandsKey(neighbour);
            const auto found = std::lower_bound(bucketBands_.begin(), bucketBands_.end(), key);
            if (found != bucketBands_.end() && *found == key)
                own.Neighbours.push_back(static_cast<std::uint32_t>(found - bucketBands_.begin()));
        }
        own.NeighboursKnown = true;
        return own.Neighbours;
    }

    // The four bands in one number, 16 bits each, for quick comparing. Bands of
    // 32-bit means stay below 256; kNoBand gets a code that no image has.
    static std::uint64_t BandsKey(const TBands& bands)
    {
        std::uint64_t key = 0;
        for (const int band : bands)
            key = key << 16 | static_cast<std::uint64_t>(band == kZeroBand ? 1 : band == kNoBand ? 0 : band + 256);
        return key;
    }

    // Moves the untaken classes of a bucket that are similar to own into similar_,
    // dropping taken classes from the bucket.
    void TakeSimilarClasses(std::vector<TClassEntry>& bucket, std::uint32_t own, const std::function<void()>& compared)
    {
        const TGlance glance = Glance(*classImage_[own]);
        std::size_t kept = 0;
        for (const TClassEntry& entry : bucket) {
            if (classTaken_[entry.Class])
                continue;
            compared();
            if (GlanceAgrees(glance, entry.Means) && TDataImage::Similar(*classImage_[own], *classImage_[entry.Class])) {
                classTaken_[entry.Class] = true;
                similar_.push_back(entry.Class);
            } else {
                bucket[kept++] = entry;
            }
        }
        bucket.resize(kept);
    }


    std::vector<std::uint32_t> classOf_;
    std::vector<const TDataImage*> classImage_; // the first picture of each class
    std::vector<std::uint32_t> classStart_;     // a class's positions in members_
    std::vector<std::uint32_t> members_;        // positions by class, ascending within one
    std::vector<bool> classTaken_;
    struct TBucket {
        std::vector<TClassEntry> Classes; // untaken ones, and taken ones not yet dropped
        std::vector<std::uint32_t> Neighbours;
        bool NeighboursKnown = false;
    };
    std::vector<TBucket> buckets_; // classes by the bands of the indexed cells
    std::vector<std::uint64_t> bucketBands_; // the keys of the bands, ascending
    std::vector<std::uint32_t> bucketOf_; // per class
    std::vector<std::uint32_t> similar_;
    std::vector<std::uint32_t> later_;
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
