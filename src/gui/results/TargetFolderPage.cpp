/*
 * Builds a group box holding a caption, a folder edit and a browse button, with object names
 * chosen by the kind. When asked, AcceptedFolder runs the checks for the page's kind and shows the
 * message of the first check that fails. The browse dialog is given the caller's last browsed
 * folder by reference.
 */
#include "results/TargetFolderPage.h"

#include "results/MovedFiles.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"
#include "widgets/SelectFolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

struct TControlNames {
    const char* Box;
    const char* Label;
    const char* Edit;
    const char* Button;
};

// MovedFiles is the only other kind, so every kind other than MoveTarget gets the restore page's
// names.
TControlNames NamesOf(TTargetFolderPage::TKind kind)
{
    if (kind == TTargetFolderPage::TKind::MoveTarget)
        return {"boxOpenMoveFolderClient", "lblFolder", "edtFolder", "btnSelectFolder"};
    return {"boxOpenRestoreFolderClient", "lblRestoreFolder", "edtFolderRestore", "btnFolderRestoreSelect"};
}

} // namespace

TTargetFolderPage::TTargetFolderPage(TKind kind, const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent)
    : QGroupBox(parent), kind_(kind), texts_(texts), lastBrowsedFolder_(lastBrowsedFolder)
{
    const TControlNames names = NamesOf(kind);
    setObjectName(QString::fromLatin1(names.Box));
    auto* layout = new QVBoxLayout(this);
    QLabel* label = Named<QLabel>(names.Label);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    edit_ = Named<QLineEdit>(names.Edit);
    label->setBuddy(edit_);
    row->addWidget(edit_, 1);
    auto* button = Named<QPushButton>(names.Button);
    row->addWidget(button);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, &TTargetFolderPage::SelectFolderClick);
}

void TTargetFolderPage::SelectFolderClick()
{
    const QString folder = SelectFolder(this, lastBrowsedFolder_);
    // An empty result, as from a cancelled browse, leaves the typed text alone.
    if (!folder.isEmpty())
        edit_->setText(folder);
}

std::optional<std::string> TTargetFolderPage::AcceptedFolder(std::int64_t markedSize,
                                                             const TUseFileList* movedFrom) const
{
    const std::string folder = IncludeTrailingSlash(edit_->text().toStdString());
    // Every refusal shows its text, with the optional argument filled in, and yields none.
    const auto refuse = [this](const char* id, const QString& argument = QString()) -> std::optional<std::string> {
        ShowInfo(FormatText(texts_.GetText(QString::fromLatin1(id)), {argument}));
        return std::nullopt;
    };
    // This is checked on the raw text, so a blank or whitespace-only entry is refused before any
    // other check.
    if (edit_->text().trimmed().isEmpty())
        return refuse("20654");
    // A folder of moved files must exist and be one IsRestoreFolder accepts; the room and
    // emptiness checks below do not apply to it.
    if (kind_ == TKind::MovedFiles) {
        if (!IsFolder(folder))
            return refuse("2073");
        return IsRestoreFolder(folder) ? std::optional(folder) : refuse("2511");
    }
    // Only a move with a source result, into a folder that already exists, is checked against the
    // searched folders and cleaned of stale partial copies.
    if (movedFrom != nullptr && IsFolder(folder)) {
        if (TargetInsideSearch(*movedFrom, folder))
            return refuse("2529");
        // The partial copies are removed before CheckTargetFolder looks at the folder; the message
        // gets the count that RemoveStaleStaging returns.
        if (const TStaleStaging stale = FindStaleStaging(folder); !stale.Files.empty())
            ShowInfo(texts_.GetCounted(QStringLiteral("2530"), {static_cast<std::int64_t>(RemoveStaleStaging(folder, stale))}));
    }
    switch (CheckTargetFolder(folder, markedSize)) {
    case TTargetFolderProblem::None:
        break;
    case TTargetFolderProblem::NotAFolder:
        return refuse("2073");
    case TTargetFolderProblem::NotWritable:
        return refuse("2512");
    case TTargetFolderProblem::NoRoom:
        // Only the no-room message names the folder.
        return refuse("2513", QString::fromStdString(folder));
    case TTargetFolderProblem::NotEmpty:
        return refuse("2514");
    }
    return folder;
}

} // namespace ts::gui
