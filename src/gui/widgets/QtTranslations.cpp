/*
 * Finds the QLocale whose English or native language name equals a display name, then installs
 * Qt's own catalogue for that locale. Each call first removes the translator that the call before
 * installed. That translator is kept in a function static, so at most one of them is installed at
 * a time.
 */
#include "widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace ts::gui {

QLocale LanguageLocale(const QString& languageName)
{
    // Every language after C is tried; a language QLocale cannot build a locale for comes back as
    // another language and is skipped.
    for (int value = QLocale::C + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = static_cast<QLocale::Language>(value);
        const QLocale locale(language);
        if (locale.language() != language)
            continue;
        if (QLocale::languageToString(language).compare(languageName, Qt::CaseInsensitive) == 0
            || locale.nativeLanguageName().compare(languageName, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return QLocale::c();
}

bool LoadQtTranslations(const QString& languageName)
{
    static std::unique_ptr<QTranslator> installed;
    // The old translator is removed before the new load is tried, so a failed load leaves Qt's
    // texts untranslated.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // "qt" loads the catalogue that pulls in qtbase and the other modules' texts.
    if (!translator->load(LanguageLocale(languageName), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // The static owns the translator while Qt uses it, and the next call removes it from Qt before
    // freeing it.
    installed = std::move(translator);
    return true;
}

} // namespace ts::gui
