// A search of a real folder through the wizard, as a user starts it: how long it
// takes and the longest time the window went without handling its events (what a
// click on Pause or Stop waits at most). Usage: gui_search_bench [FOLDER]
// (default /usr/share); all five methods of the first page are ticked.

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/Main.h"
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillbrook"));
    QApplication::setApplicationName(QStringLiteral("Twin Sifter 3.8"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share");
    ts::gui::SetMessageAnswerer([](ts::gui::TMessageKind, const QString& text) {
        std::printf("message: %s\n", qPrintable(text));
        return false;
    });

    ts::gui::TdtmMain dataModule;
    ts::gui::TfrmMain window(dataModule, ts::LanguageFolder());
    window.show();
    auto* next = window.findChild<QPushButton*>(QStringLiteral("btnNext"));
    next->click();
    window.findChild<QCheckBox*>(QStringLiteral("cbxSearchMethodProperty"))->setChecked(true);
    next->click();
    window.findChild<QCheckBox*>(QStringLiteral("cbxFolderSelectType"))->setChecked(false);
    window.findChild<ts::gui::TFoldersPage*>()->AddTunedFolder(folder);

    QElapsedTimer search;
    QElapsedTimer sinceEvent;
    qint64 longestGap = 0;
    QString longestDuring;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = sinceEvent.restart();
        if (gap > longestGap) {
            longestGap = gap;
            longestDuring = window.findChild<QLabel*>(QStringLiteral("lblStep"))->text();
        }
    });
    search.start();
    sinceEvent.start();
    probe.start();
    next->click();
    probe.stop();
    std::printf("folder %s: search and first method shown in %lld ms, on page %s\n", qPrintable(folder),
                static_cast<long long>(search.elapsed()), qPrintable(window.CurrentPage()->objectName()));
    std::printf("longest time without handling events: %lld ms (during \"%s\")\n", static_cast<long long>(longestGap),
                qPrintable(longestDuring));
    return 0;
}
