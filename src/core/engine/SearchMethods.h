#pragma once
// The six search methods and the set a request holds of them.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum TSearchMethod : int {
    smContent = 1,
    smImage = 2,
    smMusicTag = 3,
    smProperty = 4,
    smEmpty = 5,
    smUnreadable = 6,
};

constexpr int kFirstMethod = 1;
constexpr int kLastMethod = 6;

// Element n is method n; the text form is "[n]" for each method in ascending order.
class TMethodSet {
public:
    bool Contains(int method) const { return method >= kFirstMethod && method <= kLastMethod && bits_.test(method); }
    void Include(int method) { if (method >= kFirstMethod && method <= kLastMethod) bits_.set(method); }
    void Exclude(int method) { if (method >= kFirstMethod && method <= kLastMethod) bits_.reset(method); }
    bool Empty() const { return bits_.none(); }
    int Count() const { return static_cast<int>(bits_.count()); }
    bool operator==(const TMethodSet&) const = default;

    std::string ToText() const;
    // Exactly the methods n in 1..6 for which "[n]" occurs anywhere in the text.
    static TMethodSet FromText(std::string_view text);

private:
    std::bitset<kLastMethod + 1> bits_;
};

// Music files are those whose upper-cased extension is in MusicExtensions().
bool IsMusicFileName(std::string_view name);
// Upper-cased, with their dot (".MP3"), sorted.
const std::vector<std::string>& MusicExtensions();

// The part of a path after its last "/".
std::string_view FileNameOfPath(std::string_view path);

// The extension from the last "." on, dot included; empty without a dot, and when
// only dots come before it (".bashrc" has none, ".config.old" has ".old").
std::string_view FileExtension(std::string_view name);
// The upper-cased extension of a name or of a path's last part (".JPG"), by which
// the file's kind is told.
std::string UpperExtension(std::string_view nameOrPath);
// The name without its extension.
std::string_view FileStem(std::string_view name);

} // namespace ts
