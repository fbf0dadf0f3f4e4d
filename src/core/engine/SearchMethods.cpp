/*
 * Turns method sets into their "[n]" text and back, and splits names and paths into file name,
 * stem and extension. The music check upper-cases an extension and looks it up in a sorted table.
 */
#include "engine/SearchMethods.h"

#include "shell/Diverse.h"

#include <algorithm>
#include <array>

namespace ts {

std::string TMethodSet::ToText() const
{
    std::string text;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (Contains(method))
            text += "[" + std::to_string(method) + "]";
    return text;
}

TMethodSet TMethodSet::FromText(std::string_view text)
{
    TMethodSet set;
    // Each number is searched for on its own, so order, repeats and other text between brackets do
    // not matter: "[5]x[1]" gives the set {1, 5}.
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (text.find("[" + std::to_string(method) + "]") != std::string_view::npos)
            set.Include(method);
    return set;
}

std::string_view FileNameOfPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileExtension(std::string_view name)
{
    // A name of only dots makes find_first_not_of return npos, so it has no extension either.
    const std::size_t dot = name.rfind('.');
    // Leading dots make a hidden name, not an extension: ".bashrc" has none.
    if (dot == std::string_view::npos || dot < name.find_first_not_of('.'))
        return {};
    return name.substr(dot);
}

std::string UpperExtension(std::string_view nameOrPath)
{
    return AsciiUpper(FileExtension(FileNameOfPath(nameOrPath)));
}

std::string_view FileStem(std::string_view name)
{
    // Cuts the extension's length off the end, so "a.tar.gz" gives "a.tar" and ".bashrc" stays
    // whole.
    return name.substr(0, name.size() - FileExtension(name).size());
}

namespace {

// What TagLib reads. Raw ADTS ".AAC" is left out: TagLib 1.13 finds no length in it.
constexpr std::array<std::string_view, 10> kMusicExtensions{
    ".APE", ".FLAC", ".M4A", ".M4B", ".MP3", ".OGA", ".OGG", ".OPUS", ".WMA", ".WV"};
static_assert(std::ranges::is_sorted(kMusicExtensions));

} // namespace

bool IsMusicFileName(std::string_view name)
{
    const std::string ext = UpperExtension(name);
    // "song.Mp3" finds ".MP3". A name without an extension gives an empty string, which is not in
    // the table.
    return std::ranges::binary_search(kMusicExtensions, std::string_view(ext));
}

const std::vector<std::string>& MusicExtensions()
{
    static const std::vector<std::string> list(kMusicExtensions.begin(), kMusicExtensions.end());
    return list;
}

} // namespace ts
