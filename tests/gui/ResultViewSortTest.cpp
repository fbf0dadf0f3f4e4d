// Group colours and the regroup after a sort, on plain data.

#include "results/ResultSort.h"

#include <QTest>

#include <algorithm>
#include <numeric>

using namespace ts::gui;

using Ints = std::vector<std::int32_t>;
// Registers the vector types so they can be used as QTest data columns and read with QFETCH.
Q_DECLARE_METATYPE(Ints)
using Colours = std::vector<QRgb>;
Q_DECLARE_METATYPE(Colours)

class ResultViewSortTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows list the group numbers row by row. The colour switches whenever a row's group differs
    // from the row above, starting with the given colour. So 4,4,5,4 gives B,B,A,B: a group that
    // comes back after another still switches the colour.
    void alternateColours_data()
    {
        QTest::addColumn<Ints>("groups");
        QTest::addColumn<bool>("firstA");
        QTest::addColumn<Colours>("expected");
        const QRgb A = GroupColorA, B = GroupColorB;
        QTest::newRow("fill: three then two") << Ints{1, 1, 1, 2, 2} << false << Colours{B, B, B, A, A};
        QTest::newRow("sort: three then two") << Ints{1, 1, 1, 2, 2} << true << Colours{A, A, A, B, B};
        QTest::newRow("group number returns") << Ints{4, 4, 5, 4} << false << Colours{B, B, A, B};
        QTest::newRow("empty") << Ints{} << true << Colours{};
    }
    void alternateColours()
    {
        QFETCH(Ints, groups);
        QFETCH(bool, firstA);
        QFETCH(Colours, expected);
        QCOMPARE(AlternateColours(groups, firstA ? TFirstColour::A : TFirstColour::B), expected);
    }

    // Both group colours stay readable (contrast 4.5 or more) on any base colour and
    // differ from each other; where the fixed colours read well they are kept.
    void groupColoursOnBase_data()
    {
        // fixedKept says whether the fixed pair already reads well on that base. It holds only for
        // the white and light grey bases here.
        QTest::addColumn<QRgb>("base");
        QTest::addColumn<bool>("fixedKept");
        QTest::newRow("white") << qRgb(255, 255, 255) << true;
        QTest::newRow("light grey") << qRgb(239, 239, 239) << true;
        QTest::newRow("mid grey") << qRgb(128, 128, 128) << false;
        QTest::newRow("dark grey") << qRgb(42, 42, 42) << false;
        QTest::newRow("black") << qRgb(0, 0, 0) << false;
        QTest::newRow("dark blue") << qRgb(20, 24, 60) << false;
        QTest::newRow("dark green") << qRgb(20, 50, 20) << false;
    }
    void groupColoursOnBase()
    {
        QFETCH(QRgb, base);
        QFETCH(bool, fixedKept);
        const TGroupColours colours = GroupColoursOn(base);
        // Both colours must reach a contrast of at least 4.5 against the base. The failure message
        // prints the actual ratio.
        QVERIFY2(ContrastRatio(colours.A, base) >= 4.5, qPrintable(QString::number(ContrastRatio(colours.A, base))));
        QVERIFY2(ContrastRatio(colours.B, base) >= 4.5, qPrintable(QString::number(ContrastRatio(colours.B, base))));
        QVERIFY(colours.A != colours.B);
        // A default TGroupColours holds the fixed pair, so equality with it means the fixed
        // colours were kept.
        QCOMPARE(colours == TGroupColours{}, fixedKept);
    }

    void contrastRatio()
    {
        // The ratio is symmetric: black and white give the maximum of 21, which is (1 + 0.05) / (0
        // + 0.05) with relative luminances 1 and 0. Equal colours give 1.
        QCOMPARE(ContrastRatio(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0);
        QCOMPARE(ContrastRatio(qRgb(255, 255, 255), qRgb(0, 0, 0)), 21.0);
        QCOMPARE(ContrastRatio(qRgb(90, 90, 90), qRgb(90, 90, 90)), 1.0);
    }

    void stableOrderKeepsEqualRows()
    {
        // In ascending order, key 1 sits at indexes 1 and 3, key 2 at 4, and key 3 at 0 and 2,
        // giving 1,3,4,0,2. Descending gives 0,2,4,1,3. Equal keys keep their original order in
        // both directions.
        const Ints keys{3, 1, 3, 1, 2};
        QCOMPARE(StableOrderByKey(keys, false), (Ints{1, 3, 4, 0, 2}));
        QCOMPARE(StableOrderByKey(keys, true), (Ints{0, 2, 4, 1, 3}));
    }

    // A group follows the group whose first row comes before its own, and its rows
    // keep their sorted order: a sort by name stays a sort by name between groups.
    void regroup_data()
    {
        // In the three-group row (3,1,2,1,3,2), the groups first appear in the order 3 (row 0), 1
        // (row 1), 2 (row 2). So the order is 0,4 then 1,3 then 2,5.
        QTest::addColumn<Ints>("groups");
        QTest::addColumn<Ints>("expected");
        QTest::newRow("already contiguous") << Ints{1, 1, 1, 2, 2} << Ints{0, 1, 2, 3, 4};
        QTest::newRow("interleaved") << Ints{1, 2, 1, 2, 1} << Ints{0, 2, 4, 1, 3};
        QTest::newRow("two groups crossed") << Ints{5, 7, 7, 5} << Ints{0, 3, 1, 2};
        QTest::newRow("three groups") << Ints{3, 1, 2, 1, 3, 2} << Ints{0, 4, 1, 3, 2, 5};
        QTest::newRow("single row") << Ints{9} << Ints{0};
        QTest::newRow("empty") << Ints{} << Ints{};
    }
    void regroup()
    {
        QFETCH(Ints, groups);
        QFETCH(Ints, expected);
        QCOMPARE(RegroupOrder(groups), expected);
    }

    void regroupLeavesEveryGroupContiguous()
    {
        // 7919 shares no factor with 1000, so the first 1000 values of i hit every remainder once.
        // The result is 1000 groups of three rows, spread far apart.
        Ints groups;
        for (int i = 0; i < 3000; ++i)
            groups.push_back((i * 7919) % 1000);
        const Ints order = RegroupOrder(groups);
        // Sorting the order must give 0..n-1, which proves it is a permutation that drops and
        // repeats no row.
        Ints sortedOrder = order;
        std::sort(sortedOrder.begin(), sortedOrder.end());
        Ints identity(groups.size());
        std::iota(identity.begin(), identity.end(), 0);
        QCOMPARE(sortedOrder, identity);
        Ints seen;
        // Walking the order, every change of group must bring a group not seen before; otherwise
        // that group was split.
        for (std::size_t p = 0; p < order.size(); ++p) {
            const std::int32_t group = groups[static_cast<std::size_t>(order[p])];
            if (p == 0 || group != groups[static_cast<std::size_t>(order[p - 1])]) {
                QVERIFY2(std::find(seen.begin(), seen.end(), group) == seen.end(), "a group is split");
                seen.push_back(group);
            }
        }
        // All 1000 groups must turn up, each as a single run.
        QCOMPARE(seen.size(), std::size_t(1000));
    }
};

QTEST_MAIN(ResultViewSortTest)
#include "ResultViewSortTest.moc"
