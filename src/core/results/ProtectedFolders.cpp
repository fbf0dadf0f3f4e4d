/*
 * Adds to a marker filter each list folder that matches a protected folder by path prefix or by
 * identity through a TFolderSet.
 */
#include "results/ProtectedFolders.h"

#include "engine/UsePropertyFile.h"
#include "results/MarkerRules.h"
#include "shell/Diverse.h"
#include "shell/FolderIdentity.h"

namespace ts {

void ProtectFolders(const TUseFileList& list, const std::vector<std::string>& protectedFolders, TMarkerFilter& filter)
{
    if (protectedFolders.empty())
        return;
    TFolderSet identities;
    std::vector<std::string> texts;
    for (const std::string& folder : protectedFolders) {
        identities.Add(folder);
        // With the trailing slash, the prefix test matches whole folder names: /a/keep/ matches
        // /a/keep/x/ but not /a/keeper/.
        texts.push_back(IncludeTrailingSlash(folder));
    }
    for (std::int32_t folder = 0; folder < list.Folders.Count(); ++folder) {
        const std::string text(list.Folders.Text(folder));
        bool held = false;
        for (const std::string& top : texts)
            held = held || StartsWith(text, top);
        if (held || identities.Holds(text))
            filter.AddFolder(text);
    }
}

} // namespace ts
