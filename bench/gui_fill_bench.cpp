// The results page with a million rows: fill, first paint, scroll to the end and
// header sorts, timed once each on the offscreen platform.

#include "results/ResultsPage.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/Language.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTreeView>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Row count for the whole run; the loop below stops the moment it is reached, even partway through
// a group, so the last group can end up with fewer copies than it drew.
constexpr std::int32_t kRows = 1'000'000;

// Runs the work once and prints the label padded to 28 columns, with the wall time in milliseconds
// taken from nanoseconds; flushing after each line shows each timing before the next, possibly
// slow, step starts.
template <typename Work>
void Time(const char* what, Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("%-28s %8.1f ms\n", what, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ts::TSearchFilter filter;
    ts::TSearchOptions options;
    ts::TUseFileList list(filter, options);
    ts::TLangList texts(ts::LanguageFolder(), QStringLiteral("English"));

    // Groups of two or three copies spread over a thousand folders, as a content search finds them.
    std::mt19937 random(42);
    std::vector<std::int32_t> rows;
    rows.reserve(kRows);
    std::int32_t group = 0;
    // Each pass makes one group of two or three files with the same name and size, each in one of
    // a thousand random folders, tagged with its group number under method 1; rows keeps their
    // indices in creation order.
    while (static_cast<std::int32_t>(rows.size()) < kRows) {
        const int copies = 2 + static_cast<int>(random() % 2);
        const std::int64_t size = 1000 + static_cast<std::int64_t>(random() % 50'000'000);
        const std::string name = "document_" + std::to_string(random() % 1'000'000) + (random() % 4 == 0 ? ".jpg" : ".txt");
        for (int copy = 0; copy < copies && static_cast<std::int32_t>(rows.size()) < kRows; ++copy) {
            const std::string folder = "/home/user/archive/" + std::to_string(random() % 1000) + "/";
            const std::int32_t index = list.AddFile(folder, name, ts::kNoArchiveLink, size);
            list[index].Viewed.SetGroup(1, group);
            rows.push_back(index);
        }
        ++group;
    }
    std::printf("%d rows in %d groups\n", kRows, group);

    ts::gui::TResultsPage page(list, texts);
    page.resize(1000, 800);
    page.show();
    auto* tree = page.findChild<QTreeView*>(QStringLiteral("trvResult"));

    // The 1 here is the same method number the rows were tagged with through SetGroup.
    Time("fill", [&] { page.ShowMethod(1, rows); });
    // grab renders the page into a pixmap, which forces a full paint even though the offscreen
    // platform shows nothing.
    Time("first paint (grab)", [&] { page.grab(); });
    Time("scroll to end + paint", [&] {
        tree->scrollToBottom();
        page.grab();
    });
    Time("sort by name + paint", [&] {
        // Emitting the header's sectionClicked signal runs the same path as a mouse click on that
        // column header.
        Q_EMIT tree->header()->sectionClicked(0);
        page.grab();
    });
    Time("sort by size + paint", [&] {
        Q_EMIT tree->header()->sectionClicked(2);
        page.grab();
    });
    // Marks every row through the page's own marking rule, including the status update that
    // follows it.
    Time("select all + status", [&] { page.SetRowsMark(ts::gui::TMarkRule::Mark); });
    Time("clear", [&] { page.ClearResult(); });
    return 0;
}
