#pragma once
// The language files: one "*.qbl" file per language, UTF-8, read once at start.
// Every text the user sees is looked up here by its text ID.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ts {

// The text every lookup yields when there is no file or no entry.
inline const QString kNoTranslated = QStringLiteral("no translated");

struct TLangItem {
    QString Name;
    QString Text;
};

class TLang {
public:
    TLang() = default;
    explicit TLang(const QString& path) { Load(path); }

    // Appends the file's entries; a file that cannot be opened adds none.
    void Load(const QString& path);
    // The first entry's text, else kNoTranslated.
    QString Find(const QString& key) const;

    std::vector<TLangItem> Items;
};

// What the language box lists, and the entry to select (-1 for none).
struct TLanguageNames {
    QStringList Names;
    int Selected = -1;
};

class TLangList {
public:
    // The caller reads the "Language" setting (default "English") so this class needs no settings.
    TLangList(const QString& folder, const QString& currentLanguage);

    // Appends every regular "*.qbl" file of the folder, sorted by file name.
    void LoadFolder(const QString& folder);
    QString GetText(const QString& id) const;
    TLanguageNames LanguageNames() const;
    // The Options dialog's translator label: text 2019, a blank and the translator,
    // or empty when the "Translator" entry is empty.
    QString TranslatorLine() const;
    // Text id with its "%s" places filled by the counts and its word forms chosen by
    // them under the language's "PluralRule" (see FormatCounts).
    QString GetCounted(const QString& id, const std::vector<std::int64_t>& counts) const;

    std::vector<TLang> Languages;
    QString CurrentLanguage;
};

// A language text with its "%s" places filled by the arguments, in order.
QString FormatText(QString pattern, const QStringList& arguments);

// A file dialog's filter: the name of text id, then the patterns in brackets
// ("Result file (*.qbr)").
QString FileFilter(const TLangList& texts, const char* id, const char* patterns);

// Which of a word's forms a count takes, by the rule a language file names in its
// "PluralRule" entry: "ru" has one (1, 21, 31...), few (2-4, 22-24...) and many; any
// other rule, English among them, has one (1) and other.
int PluralFormIndex(const QString& rule, std::int64_t count);

// A language text with its "%s" places filled by the counts, in order, and each
// "{form;form;...}" part replaced by the form that the count of the nearest "%s" before
// it takes (the first count's when no "%s" comes before). A missing form is the last one.
QString FormatCounts(const QString& pattern, const std::vector<std::int64_t>& counts, const QString& rule);

// The data folder shipped with the program: the first existing of <executable dir>/name
// and <executable dir>/../share/twinsifter/name; the first of them when neither exists.
QString DataFolder(const QString& name);
QString LanguageFolder();

} // namespace ts
