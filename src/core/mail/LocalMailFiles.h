#pragma once
// What the local stores (Maildir, mbox) share: building the folder tree from
// path names, and reading and writing whole files.

#include "mail/MailStore.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// Folders added by their names from the top down; a folder whose parents were not
// added gets them as folders of their own (with an identifier that holds no items).
// Children are listed by name, after a first folder given with AddFirst.
class TMailFolderTree {
public:
    void Add(const std::vector<std::string>& names, const std::string& folderId, bool first = false);
    std::vector<TMailFolder> Folders() const;

private:
    struct TNode {
        std::string FolderId;
        bool First = false;
        std::map<std::string, std::unique_ptr<TNode>> Children;
    };
    static void Emit(const TNode& node, int parent, const std::string& path, std::vector<TMailFolder>& out);
    TNode top_;
};

// The whole file; false with errno set when it cannot be read.
bool ReadMailFile(const std::string& path, std::string& bytes);

// The folder entries of a folder, sorted by name ("." and ".." left out); empty
// when it cannot be listed.
std::vector<std::string> ListFolder(const std::string& folder);

} // namespace ts
