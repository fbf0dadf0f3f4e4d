// A file action through the wizard, as a user runs it: PAIRS pairs of 4 KB files
// are searched, one file of each pair is marked, and the marked files are deleted,
// trashed or moved; prints how long the run took (without the 3-second grace) and
// the longest time the window went without handling its events.
// Usage: gui_action_bench [delete|trash|move] [PAIRS] (default: move 10000)

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/Main.h"
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void MakePairs(const QString& folder, int pairs)
{
    QByteArray content(4096, '\0');
    for (int i = 0; i < pairs; ++i) {
        const QString sub = folder + QStringLiteral("/d%1/").arg(i / 500);
        QDir().mkpath(sub);
        std::snprintf(content.data(), 32, "pair %d", i);
        for (const char* copy : {"a", "b"}) {
            QFile file(sub + QStringLiteral("%1-%2.bin").arg(i).arg(QLatin1String(copy)));
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillbrook"));
    QApplication::setApplicationName(QStringLiteral("Twin Sifter 3.8"));
    const char* action = argc > 1 ? argv[1] : "move";
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 10000;
    ts::gui::SetMessageAnswerer([](ts::gui::TMessageKind, const QString& text) {
        std::printf("message: %s\n", qPrintable(text));
        return false;
    });

    QTemporaryDir work;
    const QString tree = work.filePath(QStringLiteral("tree"));
    const QString target = work.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    MakePairs(tree, pairs);

    ts::gui::TdtmMain dataModule;
    ts::gui::TfrmMain window(dataModule, ts::LanguageFolder());
    window.SetActionGraceMs(0);
    window.show();
    auto* next = window.findChild<QPushButton*>(QStringLiteral("btnNext"));
    next->click();
    next->click();
    window.findChild<QCheckBox*>(QStringLiteral("cbxFolderSelectType"))->setChecked(false);
    window.findChild<ts::gui::TFoldersPage*>()->AddTunedFolder(tree);
    next->click();
    // One file of each pair, as "Select automatically" would mark it.
    ts::TUseFileList& list = window.FileList();
    int marked = 0;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Viewed.GroupOf(ts::smContent) >= 0 && list.FullPath(i).ends_with("-b.bin")) {
            list[i].Marked = true;
            ++marked;
        }
    next->click();
    const char* radio = std::strcmp(action, "delete") == 0  ? "rbtActionDelete"
                        : std::strcmp(action, "trash") == 0 ? "rbtActionDeleteToRecicly"
                                                            : "rbtActionMove";
    window.findChild<QRadioButton*>(QString::fromLatin1(radio))->setChecked(true);
    if (std::strcmp(radio, "rbtActionMove") == 0) {
        next->click();
        window.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->setText(target);
    }

    QElapsedTimer run;
    QElapsedTimer sinceEvent;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceEvent.restart()); });
    run.start();
    sinceEvent.start();
    probe.start();
    next->click();
    probe.stop();
    std::printf("%s of %d marked files through the window: %lld ms, on page %s\n", action, marked,
                static_cast<long long>(run.elapsed()), qPrintable(window.CurrentPage()->objectName()));
    std::printf("longest time without handling events: %lld ms\n", static_cast<long long>(longestGap));
    return 0;
}
