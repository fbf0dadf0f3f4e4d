/*
 * Turns the folder page's choices into search folders. Ticked paths are sorted and thinned to
 * their topmost folders, and tuned entries are deduplicated in their given order.
 * MatchSystemFolders finds the system folders that lie under ticked paths, and FoldersLeft drops
 * excluded entries. Every comparison uses IncludeTrailingSlash forms, so "/a" and " /a/" are the
 * same folder.
 */
#include "shell/FolderChoice.h"

#include "shell/Diverse.h"

#include <algorithm>

namespace ts {

namespace {

// Both texts end with "/": a folder strictly inside another.
bool IsBelow(const std::string& folder, const std::string& above)
{
    // The ending slash keeps name prefixes apart: "/ab/" does not start with "/a/". Strictly
    // longer, so a folder is never below itself.
    return folder.size() > above.size() && StartsWith(folder, above);
}

} // namespace

std::vector<std::string> NormalizeTickedPaths(std::vector<std::string> paths)
{
    for (std::string& path : paths)
        path = IncludeTrailingSlash(path);
    // Byte order puts every folder right before the folders inside it, so comparing with
    // the last kept path is enough; a case-blind order would break that.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> result;
    for (std::string& path : paths) {
        // A path of only blanks becomes empty; such paths sort first and are dropped here.
        if (path.empty())
            continue;
        // For "/a/", "/a/b/", "/a/b/", "/c/" only "/a/" and "/c/" are kept: the child and its
        // duplicate each start with the last kept path.
        if (!result.empty() && (path == result.back() || IsBelow(path, result.back())))
            continue;
        result.push_back(std::move(path));
    }
    return result;
}

std::vector<std::string> TunedFolders(const std::vector<std::string>& entries)
{
    std::vector<std::string> forms;
    forms.reserve(entries.size());
    for (const std::string& entry : entries)
        forms.push_back(IncludeTrailingSlash(entry));

    std::vector<std::string> result;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::string& folder = forms[i];
        // An empty entry would count as a folder above every other one.
        if (folder.empty())
            continue;
        const auto first = forms.begin();
        const auto self = first + static_cast<std::ptrdiff_t>(i);
        // Every entry is compared, earlier or later, so a parent listed after its child still
        // removes the child.
        const bool above = std::any_of(first, forms.end(), [&](const std::string& other) {
            return !other.empty() && IsBelow(folder, other);
        });
        // Only earlier entries are searched for a duplicate, so the first of equal entries is
        // kept.
        if (above || std::find(first, self, folder) != self)
            continue;
        result.push_back(folder);
    }
    return result;
}

std::vector<std::string> MatchSystemFolders(const std::vector<std::string>& systemFolders,
                                            const std::vector<std::string>& tickedPaths)
{
    std::vector<std::string> matches;
    for (const std::string& system : systemFolders) {
        const std::string systemForm = IncludeTrailingSlash(system);
        for (const std::string& ticked : tickedPaths) {
            const std::string tickedForm = IncludeTrailingSlash(ticked);
            // The ticked path is the prefix here, so ticking "/" or "/var/" matches "/var/lib/"
            // while ticking "/var/lib/x/" does not. An empty ticked form would be a prefix of
            // every folder and is skipped.
            if (!tickedForm.empty() && StartsWith(systemForm, tickedForm))
                matches.push_back(system);
        }
    }
    return matches;
}

std::vector<std::string> FoldersLeft(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& excluded)
{
    std::vector<std::string> left;
    for (const std::string& folder : folders) {
        const std::string form = IncludeTrailingSlash(folder);
        const bool skipped = std::any_of(excluded.begin(), excluded.end(),
                                         [&](const std::string& other) { return IncludeTrailingSlash(other) == form; });
        if (!skipped)
            left.push_back(folder);
    }
    return left;
}

} // namespace ts
