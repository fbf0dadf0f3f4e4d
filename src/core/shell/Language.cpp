/*
 * Reads the window's language files and turns texts into screen words. TLang loads one file's
 * Name=Text lines. TLangList keeps every file of a folder and answers from the one whose
 * "Language" item equals the current language. FormatText fills "%s" places, and FormatCounts also
 * picks plural forms by the file's "PluralRule". DataFolder finds data beside the program or in a
 * shared folder above it.
 */
#include "shell/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ts {
namespace {

bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

// Only codes 0 to 32, unlike QString::trimmed, which also removes Unicode blanks.
QString TrimLow(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsTrimmed(s[begin]))
        ++begin;
    while (end > begin && IsTrimmed(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// CR LF, CR and LF each end a line; a final line end adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            // A CR directly followed by LF ends only one line, so "a\r\nb" gives two lines and not
            // an empty third.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    // Text after the last line end becomes the last line; an empty rest adds nothing, while empty
    // lines earlier stay as entries.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

TLangItem Split(const QString& line)
{
    // Only the first "=" splits, so a text may itself hold "=". Each "|" in the text stands for a
    // line break and becomes CR LF.
    const qsizetype eq = line.indexOf(u'=');
    TLangItem item{line.left(eq), line.mid(eq + 1)};
    item.Text.replace(u'|', QStringLiteral("\r\n"));
    return item;
}

} // namespace

void TLang::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList lines = SplitLines(QString::fromUtf8(bytes));

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.contains(u'='))
            continue;
        if (!line.contains(QStringLiteral("=["))) {
            Items.push_back(Split(TrimLow(line)));
            continue;
        }
        // A block runs to the first line holding "]"; an unclosed one stops at the file's end.
        QString joined;
        // The block shares i with the outer loop, so its lines are not read again. Each line is
        // trimmed and ended with "|", which Split turns into CR LF.
        for (; i < lines.size(); ++i) {
            joined += TrimLow(lines[i]) + u'|';
            if (lines[i].contains(u']'))
                break;
        }
        TLangItem item = Split(TrimLow(joined));
        const qsizetype open = item.Text.indexOf(u'[');
        const qsizetype close = item.Text.indexOf(u']');
        // Only the part between the first "[" and the first "]" is kept. "Help=[one" and "two]"
        // join to "Help=[one|two]|" and give "one\r\ntwo". Without both brackets in that order the
        // text is empty.
        item.Text = open >= 0 && close > open ? item.Text.mid(open + 1, close - open - 1) : QString();
        Items.push_back(std::move(item));
    }
}

QString TLang::Find(const QString& key) const
{
    // The first item with the key wins, so a name repeated in a file keeps its first text.
    for (const TLangItem& item : Items)
        if (item.Name == key)
            return item.Text;
    return kNoTranslated;
}

TLangList::TLangList(const QString& folder, const QString& currentLanguage)
    : CurrentLanguage(currentLanguage)
{
    LoadFolder(folder);
}

void TLangList::LoadFolder(const QString& folder)
{
    // Sorted by name: the raw directory order on Linux is arbitrary.
    const QDir dir(folder);
    // Hidden files are listed too; only files matching *.qbl count.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.qbl")},
        QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files)
        Languages.emplace_back(info.filePath());
}

QString TLangList::GetText(const QString& id) const
{
    // The first file whose "Language" item matches is used; when none does, every id gives
    // kNoTranslated.
    for (const TLang& lang : Languages)
        if (lang.Find(QStringLiteral("Language")) == CurrentLanguage)
            return lang.Find(id);
    return kNoTranslated;
}

TLanguageNames TLangList::LanguageNames() const
{
    TLanguageNames result;
    for (const TLang& lang : Languages)
        result.Names.append(lang.Find(QStringLiteral("Language")));
    // Selected is -1 when no file names the current language.
    result.Selected = static_cast<int>(result.Names.indexOf(CurrentLanguage));
    return result;
}

QString TLangList::TranslatorLine() const
{
    const QString translator = GetText(QStringLiteral("Translator"));
    return translator.isEmpty() ? QString() : GetText(QStringLiteral("2019")) + u' ' + translator;
}

QString TLangList::GetCounted(const QString& id, const std::vector<std::int64_t>& counts) const
{
    return FormatCounts(GetText(id), counts, GetText(QStringLiteral("PluralRule")));
}

QString DataFolder(const QString& name)
{
    QString exeDir;
    // Without an application object, the program's folder comes from the /proc/self/exe link.
    if (QCoreApplication::instance())
        exeDir = QCoreApplication::applicationDirPath();
    else
        exeDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QStringList candidates{
        QDir::cleanPath(exeDir + QLatin1Char('/') + name),
        QDir::cleanPath(exeDir + QStringLiteral("/../share/twinsifter/") + name),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir())
            return candidate;
    // When neither folder exists, the one beside the program is returned, so callers always get a
    // path.
    return candidates.first();
}

QString LanguageFolder() { return DataFolder(QStringLiteral("Language")); }

QString FileFilter(const TLangList& texts, const char* id, const char* patterns)
{
    return texts.GetText(QString::fromLatin1(id)) + QStringLiteral(" (") + QString::fromLatin1(patterns)
        + QLatin1Char(')');
}

QString FormatText(QString pattern, const QStringList& arguments)
{
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        // The search resumes after the inserted argument, so a "%s" inside an argument is never
        // filled: "%s-%s" with "%s" and "b" gives "%s-b". Extra arguments are dropped, and
        // unfilled places stay "%s".
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        pattern.replace(at, 2, argument);
        from = at + argument.size();
    }
    return pattern;
}

int PluralFormIndex(const QString& rule, std::int64_t count)
{
    // The sign is ignored. Under "ru", 1, 21 and 101 take form 0; 2 to 4 and 22 to 24 take form 1;
    // 0, 5 to 20 and 25 take form 2. Any other rule gives form 0 only for one.
    const std::int64_t n = count < 0 ? -count : count;
    if (rule == QLatin1String("ru")) {
        if (n % 10 == 1 && n % 100 != 11)
            return 0;
        if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
            return 1;
        return 2;
    }
    return n == 1 ? 0 : 1;
}

QString FormatCounts(const QString& pattern, const std::vector<std::int64_t>& counts, const QString& rule)
{
    QString text;
    std::size_t filled = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Each "%s" takes the next count; once the counts run out, "%s" is copied as it stands.
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && filled < counts.size()) {
            text += QString::number(counts[filled++]);
            ++i;
            continue;
        }
        const qsizetype close = pattern[i] == u'{' ? pattern.indexOf(u'}', i) : -1;
        // A "{" with no later "}", or a pattern given no counts, is copied as a plain character.
        if (close < 0 || counts.empty()) {
            text += pattern[i];
            continue;
        }
        const QStringList forms = pattern.mid(i + 1, close - i - 1).split(u';');
        // A brace group agrees with the count last written, or with the first count before any:
        // "%s {file;files}" with 3 gives "3 files".
        const std::int64_t count = counts[filled == 0 ? 0 : filled - 1];
        // A form index past the listed forms takes the last form, so "{a;b}" under "ru" uses "b"
        // for form 2.
        text += forms[std::min<qsizetype>(PluralFormIndex(rule, count), forms.size() - 1)];
        i = close;
    }
    return text;
}

} // namespace ts
