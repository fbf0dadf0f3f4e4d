// twinsifter: the wizard window.

#include "app/DMMain.h"
#include "app/Icons.h"
#include "app/Main.h"
#include "app/MessageBoxes.h"
#include "shell/Language.h"

#include <QApplication>

#include <exception>

namespace {

// Exceptions that leave an event handler end up here, as the default error report.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ts::gui::ShowError(QString::fromUtf8(error.what()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillbrook"));
    QApplication::setApplicationName(QStringLiteral("Twin Sifter 3.8"));
    QApplication::setWindowIcon(ts::gui::ApplicationIcon());
    ts::gui::TdtmMain dataModule;
    ts::gui::TfrmMain window(dataModule, ts::LanguageFolder());
    window.show();
    return QApplication::exec();
}
