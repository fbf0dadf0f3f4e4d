#pragma once
// Opening a saved result: the file is chosen on one page, then loaded on the
// progress page. Its steps after that are the result steps.

#include "app/WizardTask.h"

class QLineEdit;
class QStackedWidget;
class QString;

namespace ts {
class TLangList;
}

namespace ts::gui {

class TfrmMain;

class TOpenResultTask final : public TWizardTask {
public:
    TOpenResultTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList);

    void Start() override;
    QWidget* FirstPage() const override { return page_; }
    bool Owns(QWidget* page) const override { return page == page_; }
    void Next(QWidget* page) override;
    void Back(QWidget* /*page*/) override {}
    int HelpTopic(QWidget* page) const override { return page == page_ ? 10 : 0; }
    void ApplyLanguage() override;
    // Loads the file as Next on the page does (a file given on the command line).
    void Open(const QString& path);

private:
    void Load();
    void btnResultOpenClick();

    TfrmMain& window_;
    QWidget* page_ = nullptr;
    // On the page, with the browse button next to it.
    QLineEdit* fileEdit_ = nullptr;
    TLangList& langList_;
};

} // namespace ts::gui
