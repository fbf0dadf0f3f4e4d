#pragma once
// The file-type groups offered in the filter dialog's mask menu: eight named mask
// lists by default, kept in the settings store. Names come from the language.

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace ts {

class TLangList;

// The masks of the default music group.
extern const char* const kMusicMaskList;

// "*.ext" for each extension (given as ".EXT"), sorted without regard to case,
// lower-cased, joined by ";".
std::string ImageMaskList(const std::vector<std::string>& extensions);

struct TFileGroupExtItem {
    QString GroupName;
    QString GroupMasks;
};

class TListFileGroupExt {
public:
    // The extensions the picture loader decodes (".JPG"), asked only for the defaults.
    using TImageExtensions = std::function<std::vector<std::string>()>;

    TListFileGroupExt(const TLangList& texts, TImageExtensions imageExtensions);

    int Count() const { return static_cast<int>(items_.size()); }
    // The group with its name set from the current language.
    TFileGroupExtItem& Item(int index);
    void Add(const QString& masks);

    // The stored groups, or the defaults when none are stored.
    void Load();
    void LoadDefaults();
    void Save() const;

private:
    const TLangList& texts_;
    TImageExtensions imageExtensions_;
    std::vector<TFileGroupExtItem> items_;
};

} // namespace ts
