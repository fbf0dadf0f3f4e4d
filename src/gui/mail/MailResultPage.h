#pragma once
// The mail result page below its top panel (gbxMailResultClient): the toolbar
// tbrMailResult, the tree trvMailResult with its pop-up menu mnuMailResult, and
// the status line barMailResult.

#include "mail/MailResultModel.h"

#include <QGroupBox>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeView;

namespace ts { class TLangList; }

namespace ts::gui {

class TMailResultPage : public QGroupBox {
    Q_OBJECT
public:
    TMailResultPage(const TLangList& texts, QWidget* parent = nullptr);
    void ApplyLanguage();

    TMailResultModel& Model() { return *model_; }
    // Where a shown mail's text is read from; only while no mail worker runs.
    void SetMailStore(std::shared_ptr<TMailStore> store) { store_ = std::move(store); }
    QTreeView* Tree() const { return trvMailResult_; }
    void UpdateMailStatus();

    void btnMailSelectClick();
    void btnMailSelectCopiesClick();
    void btnMailSelectAutomaticallyClick();
    void btnMailSelectAllClick();
    void btnMailSelectNoneClick();
    void btnMailSelectInvertClick();
    void mniMailShowClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Group colours that read well on the palette's base colour.
    void applyGroupColours();
    struct TCommand {
        QAction* Button; // none for the menu-only command
        QAction* MenuItem;
        const char* TextId;
    };
    // icon -1: a menu item without a button.
    void AddCommand(const char* name, const char* textId, int icon, void (TMailResultPage::*handler)());
    int CurrentRow() const; // -1 when no row is selected
    void MarkAll(TMailMarkAll how);

    const TLangList& texts_;
    TMailResultModel* model_;
    QToolBar* tbrMailResult_;
    QMenu* mnuMailResult_;
    QTreeView* trvMailResult_;
    QStatusBar* barMailResult_;
    QLabel* statusPanel_;
    std::vector<TCommand> commands_;
    std::shared_ptr<TMailStore> store_;
};

} // namespace ts::gui
