// The filter set in the filter dialog of the search-methods page reaches the search:
// a filtered search finds what the same search, unfiltered and then filtered by
// hand, keeps.

#include "app/DMMain.h"
#include "app/Main.h"
#include "engine/MediaReaders.h"
#include "filter/FileGroupExt.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QtTest>

#include <utime.h>

#include <map>
#include <memory>
#include <set>

using namespace ts;
using namespace ts::gui;

namespace {

// Sets both the access and modification times of the file to the given local day and time;
// QDateTime built from a date and a time is local, and toSecsSinceEpoch turns it into seconds
// since the epoch.
void SetModified(const std::string& path, QDate day, QTime time)
{
    const auto seconds = static_cast<std::time_t>(QDateTime(day, time).toSecsSinceEpoch());
    const utimbuf times{seconds, seconds};
    QCOMPARE(utime(path.c_str(), &times), 0);
}

} // namespace

// The filter set in the dialog reaches the search of the window.
class FilterSearchTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    using TGroups = std::set<std::set<QString>>;

    // The content groups, as sets of names relative to the root.
    TGroups Groups(const QString& root)
    {
        // Files are gathered by their method-1 group number, where a value of 0 or more means the
        // file was placed in a group; the numbers are then dropped, so the set of sets ignores
        // numbering and order.
        std::map<int, std::set<QString>> byNumber;
        const TUseFileList& files = window_->FileList();
        for (std::int32_t i = 0; i < files.Count(); ++i)
            if (files[i].Viewed.GroupOf(1) >= 0)
                byNumber[files[i].Viewed.GroupOf(1)].insert(QString::fromStdString(files.FullPath(i)).mid(root.size()));
        TGroups groups;
        for (const auto& [number, names] : byNumber)
            groups.insert(names);
        return groups;
    }

    // Showing the first page clears any filter from an earlier call, so each search starts
    // unfiltered and only filterSteps decide the filter.
    TGroups Search(const QString& root, const QStringList& filterSteps)
    {
        window_->ShowPage(window_->PageNamed("tbsFirst"));
        Next();
        // The CRC method is ticked; the other methods keep their defaults.
        Control<QCheckBox>("cbxSearchMethodCrc")->setChecked(true);
        if (!filterSteps.isEmpty()) {
            // The dialog runs inside the click below, while filterSteps is still alive, so
            // capturing by reference is enough.
            test::OnNextModal([&](QWidget* dialog) {
                test::SetControls(*dialog, filterSteps);
                test::Child<QPushButton>(*dialog, "btnOK")->click();
            });
            Control<QPushButton>("btnFilter")->click();
        }
        ChooseFolder(root);
        Next();
        // If the search does not end on the results page, an empty set comes back, which makes the
        // caller's checks fail.
        return Page() == window_->PageNamed("tbsResults") ? Groups(root) : TGroups{};
    }

private Q_SLOTS:
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void buttonShowsAFilterIsSet()
    {
        // The filter button stays checked and shows bold text while any filter is set.
        auto* button = Control<QPushButton>("btnFilter");
        window_->ShowPage(window_->PageNamed("tbsWhat"));
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isChecked());
        test::OnNextModal([](QWidget* dialog) {
            // Choosing a size condition on the dialog's defaults is enough to make the filter
            // non-empty.
            test::SetControls(*dialog, {"rbtSizeSpecify=1"});
            test::Child<QPushButton>(*dialog, "btnOK")->click();
        });
        button->click();
        QVERIFY(button->isChecked());
        QVERIFY(button->font().bold());
        test::SaveShot(*window_, "filter-button-pressed");

        // Cancel leaves it set; a click alone does not release it.
        test::OnNextModal([](QWidget* dialog) { test::Child<QPushButton>(*dialog, "btnCancel")->click(); });
        // This click opens the dialog again, which is answered with Cancel.
        button->click();
        QVERIFY(button->isChecked());

        // The first page clears the filter.
        window_->ShowPage(window_->PageNamed("tbsFirst"));
        window_->ShowPage(window_->PageNamed("tbsWhat"));
        QVERIFY(!button->isChecked());
        QVERIFY(!button->font().bold());
    }

    void picturesGroupIsWhatTheLoaderDecodes()
    {
        QString pictures;
        // The first read of pictures is overwritten below; the value checked is the include box's
        // text after group 1 is picked from the menu.
        test::OnNextModal([&](QWidget* dialog) {
            pictures = test::Child<QAction>(*dialog, "mniMaskGroup1")->text();
            test::SetControls(*dialog, {"rbtMaskSpecify=1"});
            test::Child<QAction>(*dialog, "mniMaskGroup1")->trigger();
            pictures = test::Child<QComboBox>(*dialog, "cmbMaskIncluded")->currentText();
            test::Child<QPushButton>(*dialog, "btnCancel")->click();
        });
        window_->ShowPage(window_->PageNamed("tbsWhat"));
        Control<QPushButton>("btnFilter")->click();
        // The pictures group is the mask list built from the extensions the media readers decode,
        // so it must list jpg and png among them.
        QCOMPARE(pictures, QString::fromStdString(ImageMaskList(MediaReaders().ImageExtensions())));
        QVERIFY(pictures.contains("*.jpg;") && pictures.contains("*.png"));
        // The first exit stores the eight defaults.
        window_.reset();
        // Destroying the window saves the groups, so the stored count has to be 8.
        QCOMPARE(ReadIntegerValue("group-ext-count", 0), 8);
    }

    void filteredSearchFindsWhatFilteringByHandKeeps_data()
    {
        // steps go to SetControls as name=value pairs; kept lists the names the filter lets
        // through.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("kept"); // the names the filter keeps
        // The upper-case masks still keep the lower-case .txt files, including the hidden one, so
        // matching ignores case.
        QTest::newRow("include masks") << QStringList{"rbtMaskSpecify=1", "cmbMaskIncluded=*.TXT;*.log"}
                                       << QStringList{"a/small.txt", "b/small.txt", "a/big.txt", "b/big.txt",
                                                      "a/.hidden.txt", "b/.hidden.txt", "a/old.log", "b/old.log",
                                                      "a/early.log", "b/early.log"};
        // Excluding *.txt leaves the .dat and .log files.
        QTest::newRow("exclude mask") << QStringList{"rbtMaskSpecify=1", "rbtMaskExcluded=1", "cmbMaskExcluded=*.txt"}
                                      << QStringList{"a/small.dat", "b/small.dat", "a/old.log", "b/old.log",
                                                     "a/early.log", "b/early.log"};
        // Index 1 picks "less than"; big.txt is 3000 bytes, over 2 KB (2048), so it is the only
        // pair dropped.
        QTest::newRow("less than 2 KB") << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=1", "edtSizeSpecifyFirst=2"}
                                        << QStringList{"a/small.txt", "b/small.txt", "a/small.dat", "b/small.dat",
                                                       "a/.hidden.txt", "b/.hidden.txt", "a/old.log", "b/old.log",
                                                       "a/early.log", "b/early.log"};
        // Today as both bounds keeps a file changed early today, whatever the time of day now.
        QTest::newRow("modified today") << QStringList{"rbtDateSpecify=1"}
                                        << QStringList{"a/small.txt", "b/small.txt", "a/small.dat", "b/small.dat",
                                                       "a/big.txt", "b/big.txt", "a/.hidden.txt", "b/.hidden.txt",
                                                       "a/early.log", "b/early.log"};
        // With the left bound unticked and the right bound set to yesterday, only old.log passes,
        // since it was changed two days ago.
        QTest::newRow("until yesterday") << QStringList{"rbtDateSpecify=1", "edtDateLeftChecked=0",
                                                        "edtDateRightDate=-1"}
                                         << QStringList{"a/old.log", "b/old.log"};
        // Excluding hidden files drops .hidden.txt, the only name starting with a dot.
        QTest::newRow("hidden excluded")
            << QStringList{"rbtAttrSpecify=1", "cbxAttrHiddenExclude=1"}
            << QStringList{"a/small.txt", "b/small.txt", "a/small.dat", "b/small.dat", "a/big.txt", "b/big.txt",
                           "a/old.log", "b/old.log", "a/early.log", "b/early.log"};
    }
    void filteredSearchFindsWhatFilteringByHandKeeps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, kept);
        test::MessageLog messages;
        test::TempTree tree;
        // Both folders get identical files, so each name forms one pair of copies: six pairs,
        // hence six groups in the unfiltered search.
        for (const char* folder : {"a/", "b/"}) {
            tree.File(std::string(folder) + "small.txt", "small text");
            tree.File(std::string(folder) + "small.dat", "small data");
            tree.File(std::string(folder) + "big.txt", std::string(3000, 'b'));
            tree.File(std::string(folder) + ".hidden.txt", "hidden");
            const std::string old = tree.File(std::string(folder) + "old.log", "old");
            const std::string early = tree.File(std::string(folder) + "early.log", "early");
            // Two days ago at noon keeps old.log out of every "today" row and inside "until
            // yesterday".
            SetModified(old, QDate::currentDate().addDays(-2), QTime(12, 0));
            // Half a minute past midnight: before the time of day of any picker.
            SetModified(early, QDate::currentDate(), QTime(0, 0, 30));
        }
        const QString root = QString::fromStdString(tree.Root());
        // The unfiltered search is the base from which the expected result is worked out by hand.
        const TGroups all = Search(root, {});
        QCOMPARE(all.size(), std::size_t(6));
        // Each group keeps only its kept names and survives only with at least two of them, since
        // one file alone is no copy; with "less than 2 KB" the big.txt pair goes and five groups
        // remain.
        TGroups byHand;
        for (const std::set<QString>& group : all) {
            std::set<QString> left;
            for (const QString& name : group)
                if (kept.contains(name))
                    left.insert(name);
            if (left.size() >= 2)
                byHand.insert(left);
        }
        const TGroups filtered = Search(root, steps);
        QVERIFY(!filtered.empty());
        // The filter has to remove at least one group, or the row would show nothing about
        // filtering.
        QVERIFY(filtered.size() < all.size());
        // Renders groups for the failure message: names within a group joined by commas, groups by
        // spaces.
        const auto show = [](const TGroups& groups) {
            QStringList shown;
            for (const std::set<QString>& group : groups)
                shown << QStringList(group.begin(), group.end()).join(',');
            return shown.join(' ');
        };
        QVERIFY2(filtered == byHand, qPrintable(show(filtered) + " | " + show(byHand)));
        // After the search the filter button still shows that a filter is set.
        QVERIFY(Control<QPushButton>("btnFilter")->isChecked());
    }
};

QTEST_MAIN(FilterSearchTest)

#include "FilterSearchTest.moc"
