// twinsifter: the wizard window.

#include "app/DMMain.h"
#include "app/Main.h"
#include "app/StartArguments.h"
#include "shell/Language.h"
#include "widgets/Icons.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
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
    using ts::gui::ParseStartArguments;
    // --version and --help answer before Qt opens a display (Qt's own options are
    // still among the arguments here, so only these two are taken).
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const ts::gui::TStartArguments early = ParseStartArguments(rawArguments);
    if (early.Version) {
        std::puts("twinsifter " TWINSIFTER_VERSION);
        return 0;
    }
    if (early.Help) {
        std::fputs(ts::gui::StartUsageText(), stdout);
        return 0;
    }

    TApplication application(argc, argv);
    const ts::gui::TStartArguments start = ParseStartArguments(QCoreApplication::arguments());
    if (!start.Error.isEmpty()) {
        std::fprintf(stderr, "twinsifter: %s\n%s", qPrintable(start.Error), ts::gui::StartUsageText());
        return 2;
    }
    QApplication::setOrganizationName(QStringLiteral("Quillbrook"));
    QApplication::setApplicationName(QStringLiteral("Twin Sifter 3.8"));
    // Ties the window to its .desktop file (the Wayland app id, the icon in the dock).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillbrook.TwinSifter"));
    QApplication::setWindowIcon(ts::gui::ApplicationIcon());
    ts::gui::TdtmMain dataModule;
    ts::gui::TfrmMain window(dataModule, ts::LanguageFolder());
    window.show();
    if (!start.ResultFile.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = start.ResultFile] { window.OpenResult(file); });
    return QApplication::exec();
}
