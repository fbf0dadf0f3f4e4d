#pragma once
// Qt's own texts (standard buttons, file and folder dialogs) in the language of
// the interface, which the language files name by its display name.

#include <QLocale>
#include <QString>

namespace ts::gui {

// The language whose English or native name is the display name ("English",
// "Русский"); the C locale when there is none.
QLocale LanguageLocale(const QString& languageName);

// Replaces Qt's translations of the language before by those of this one; false
// when Qt ships none for it (English needs none).
bool LoadQtTranslations(const QString& languageName);

} // namespace ts::gui
