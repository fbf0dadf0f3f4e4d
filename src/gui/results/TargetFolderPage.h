#pragma once
// A page that names a folder in an edit box with a browse button, and the checks
// that folder must pass before Next acts: the target of a move or copy
// (tbsOpenMoveFolder), or a folder of moved files to restore (tbsOpenRestoreFolder).

#include <QGroupBox>

#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;

namespace ts {
class TLangList;
class TUseFileList;
}

namespace ts::gui {

class TTargetFolderPage : public QGroupBox {
    Q_OBJECT
public:
    enum class TKind { MoveTarget, MovedFiles };

    TTargetFolderPage(TKind kind, const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent = nullptr);

    // The folder of the edit box, trimmed and ending with "/", when it passes the
    // checks; otherwise none, after the message that says why. markedSize: the bytes
    // the target must have room for. movedFrom: the result a move takes its files
    // from, whose searched folders the target must lie outside; the partial copies an
    // interrupted move left in the target are removed first, and the user told.
    std::optional<std::string> AcceptedFolder(std::int64_t markedSize = 0,
                                              const TUseFileList* movedFrom = nullptr) const;
    QLineEdit* edit() const { return edit_; }

private:
    void SelectFolderClick();

    TKind kind_;
    const TLangList& texts_;
    QString& lastBrowsedFolder_;
    QLineEdit* edit_;
};

} // namespace ts::gui
