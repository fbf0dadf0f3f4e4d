#pragma once
// Saving the shown result: the save dialog with its four kinds of file, the
// question before replacing a file, then the result file or an export of the
// rows as they are shown.

#include "results/ResultExport.h"

#include <QString>

#include <optional>

class QWidget;

namespace ts { class TUseFileList; class TLangList; }

namespace ts::gui {

class TResultsPage;

// What the save dialog gave: the name as typed and the kind of the chosen filter.
struct TSaveTarget {
    QString FileName;
    TExportKind Kind = TExportKind::ResultFile;
};

// The save dialog, its kinds of file named in the language of texts; none when cancelled.
std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& title, const TLangList& texts);

class TSaveResult {
public:
    // Saving a result file completes the list's checksums.
    TSaveResult(TUseFileList& fileList, const TResultsPage& page, const TLangList& texts)
        : fileList_(fileList), page_(page), texts_(texts)
    {
    }

    // btnSaveResult and mniSaveResult: the dialog, then Save.
    void btnSaveResultClick(QWidget* parent) const;
    // Appends the kind's extension when the name has none, asks before replacing a
    // file, then writes through a temporary file. True when written; a failure is shown.
    // A result file's checksums are read behind a progress dialog (dlgSaveProgress)
    // whose Cancel leaves every file as it was.
    bool Save(const TSaveTarget& target) const;

private:
    void writeResultFile(const QString& fileName) const;
    void writeExport(const QString& fileName, TExportKind kind) const;

    TUseFileList& fileList_;
    const TResultsPage& page_;
    const TLangList& texts_;
};

} // namespace ts::gui
