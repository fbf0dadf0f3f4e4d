// The filter dialog driven by the controls' names: what it shows, its enabled
// states and checks, what OK writes, the mask histories and the file-type groups.

#include "filter/FileGroupExt.h"
#include "filter/Filter.h"
#include "filter/SearchFilter.h"
#include "gui/GuiTestSupport.h"
#include "shell/DateTime.h"
#include "shell/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

// Composite controls such as the date pickers or an editable combo pass focus to a child, so focus
// on the control itself or on any of its descendants counts; with no focus widget the answer is
// false.
bool HasFocus(QWidget& dialog, QWidget* control)
{
    QWidget* focused = dialog.focusWidget();
    return focused != nullptr && (focused == control || control->isAncestorOf(focused));
}

template <typename T> T* Child(QWidget& parent, const char* name) { return test::Child<T>(parent, name); }

// Gives today at the given local time as the program's date-time number, in which one day is 1.0,
// as the arithmetic in okWritesTheFilter relies on: Today() - 2 is midnight two days ago.
double Today(int hour = 0, int minute = 0, int second = 0)
{
    const QDate today = QDate::currentDate();
    return MakeDateTime(today.year(), today.month(), today.day(), hour, minute, second);
}

// The four filter tabs in page order, each visited by nothingIsClipped.
const QStringList kTabs{"tbsMask", "tbsSize", "tbsDate", "tbsAttr"};

} // namespace

// The filter dialog is driven on its own, without a main window, over filter_ and groups_, which
// outlive each dialog so that reopening shows what OK wrote.
class FilterTest : public QObject {
    Q_OBJECT

private:
    TLangList texts_ = test::ShippedLanguages();
    // Read by the dialog when it is built and written only by OK; init clears it before each test.
    TSearchFilter filter_;
    std::unique_ptr<TListFileGroupExt> groups_;
    // Replaced by each Open, which destroys the previous dialog.
    std::unique_ptr<TfrmFilter> dialog_;

    // Builds a fresh dialog on the current filter_, groups_ and texts_ and shows it; being shown
    // matters for the visibility, focus and size checks.
    void Open()
    {
        dialog_ = std::make_unique<TfrmFilter>(filter_, *groups_, texts_, nullptr);
        dialog_->show();
    }
    template <typename T> T* Control(const char* name) { return Child<T>(*dialog_, name); }
    void Ok() { Control<QPushButton>("btnOK")->click(); }
    // Looks up a shipped text by its ID in the current language.
    QString Text(const char* id) const { return texts_.GetText(QString::fromLatin1(id)); }

private Q_SLOTS:
    // Settings are reset so that mask histories and stored groups start empty; the groups get a
    // loader that offers only .PNG and .JPG, which shapes the pictures group in
    // maskMenuFillsTheBoxThatOpenedIt.
    void init()
    {
        test::ResetSettings();
        filter_.Clear();
        groups_ = std::make_unique<TListFileGroupExt>(texts_, [] { return std::vector<std::string>{".PNG", ".JPG"}; });
        groups_->Load();
        Open();
    }
    void cleanup() { dialog_.reset(); }

    void opensOnAnyValueWithTodayInBothPickers()
    {
        QCOMPARE(Control<QTabWidget>("pgcFilter")->currentWidget()->objectName(), QStringLiteral("tbsMask"));
        QCOMPARE(dialog_->windowTitle(), Text("262"));
        for (const char* any : {"rbtMaskAny", "rbtSizeAny", "rbtDateAny", "rbtAttrAny", "rbtMaskIncluded"})
            QVERIFY2(Control<QRadioButton>(any)->isChecked(), any);
        for (const char* picker : {"edtDateLeft", "edtDateRight"}) {
            // Each date picker is made of a tick box and a date edit whose names add "Checked" and
            // "Date" to the picker's name.
            QVERIFY(Child<QCheckBox>(*dialog_, (QByteArray(picker) + "Checked").constData())->isChecked());
            QCOMPARE(Child<QDateEdit>(*dialog_, (QByteArray(picker) + "Date").constData())->date(),
                     QDate::currentDate());
        }
        QCOMPARE(Control<QComboBox>("cmbSizeSpecify")->currentIndex(), 0);
        QCOMPARE(Control<QComboBox>("cmbSizeSpecify")->count(), 4);
        QCOMPARE(Control<QComboBox>("cmbDateType")->currentIndex(), 0);
        QCOMPARE(Control<QComboBox>("cmbDateType")->itemText(2), Text("2626"));
        QCOMPARE(Control<QSpinBox>("edtSizeSpecifyFirst")->maximum(), 2147483647);
        // With every part on "any", the controls behind each radio are disabled, the exclude radio
        // among them.
        for (const char* off : {"cmbMaskIncluded", "btnMaskExcludedSelect", "rbtMaskExcluded", "cmbSizeSpecify",
                                "edtSizeSpecifyFirst", "edtDateLeft", "cmbDateType", "lblDateType", "lblAttrInclude",
                                "cbxAttrHiddenExclude"})
            QVERIFY2(!Control<QWidget>(off)->isEnabled(), off);
    }

    void enabledStates_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // Once masks are specified, both mask boxes and both menu buttons are enabled whichever of
        // the include and exclude radios is on.
        QTest::newRow("mask: both boxes whichever radio")
            << QStringList{"rbtMaskSpecify=1", "rbtMaskExcluded=1"}
            << QStringList{"rbtMaskIncluded", "cmbMaskIncluded", "cmbMaskExcluded", "btnMaskIncludedSelect",
                           "btnMaskExcludedSelect"}
            << QStringList{};
        // Index 0, the default, needs one bound, so the second field and its label stay disabled.
        QTest::newRow("size greater than") << QStringList{"rbtSizeSpecify=1"}
                                           << QStringList{"cmbSizeSpecify", "edtSizeSpecifyFirst"}
                                           << QStringList{"edtSizeSpecifyLast", "lblSizeSpecifyAnd"};
        // Index 3 is "between", which enables the second bound.
        QTest::newRow("size between") << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=3"}
                                      << QStringList{"edtSizeSpecifyLast", "lblSizeSpecifyAnd"} << QStringList{};
        // Going back to "any" disables the size controls again, the between fields included.
        QTest::newRow("size back to any") << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=3", "rbtSizeAny=1"}
                                          << QStringList{}
                                          << QStringList{"cmbSizeSpecify", "edtSizeSpecifyLast", "lblSizeSpecifyAnd"};
        QTest::newRow("date") << QStringList{"rbtDateSpecify=1"}
                              << QStringList{"edtDateLeft", "edtDateRight", "cmbDateType", "lblDateLeft",
                                             "lblDateRight", "lblDateType"}
                              << QStringList{};
        QTest::newRow("attributes") << QStringList{"rbtAttrSpecify=1"}
                                    << QStringList{"lblAttrInclude", "lblAttrExclude", "cbxAttrReadOnlyInclude",
                                                   "cbxAttrHiddenExclude"}
                                    << QStringList{};
    }
    void enabledStates()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        test::SetControls(*dialog_, steps);
        for (const QString& name : enabled)
            QVERIFY2(dialog_->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!dialog_->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
    }

    void attributeBoxesExcludeEachOther_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("partner");
        QTest::newRow("read-only include") << "cbxAttrReadOnlyInclude" << "cbxAttrReadOnlyExclude";
        QTest::newRow("read-only exclude") << "cbxAttrReadOnlyExclude" << "cbxAttrReadOnlyInclude";
        QTest::newRow("hidden include") << "cbxAttrHiddenInclude" << "cbxAttrHiddenExclude";
        QTest::newRow("hidden exclude") << "cbxAttrHiddenExclude" << "cbxAttrHiddenInclude";
    }
    // Ticking one box of an include and exclude pair disables its partner, so out of the four
    // boxes exactly three stay enabled; unticking enables the partner again.
    void attributeBoxesExcludeEachOther()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, partner);
        test::SetControls(*dialog_, {"rbtAttrSpecify=1", ticked + "=1"});
        auto* other = dialog_->findChild<QCheckBox*>(partner);
        QVERIFY(!other->isEnabled());
        test::SetControls(*dialog_, {partner + "=1"}); // a click on a disabled box does nothing
        QVERIFY(!other->isChecked());
        const int enabledBoxes = [this] {
            int count = 0;
            for (const char* box : {"cbxAttrReadOnlyInclude", "cbxAttrHiddenInclude", "cbxAttrReadOnlyExclude",
                                    "cbxAttrHiddenExclude"})
                count += Control<QCheckBox>(box)->isEnabled() ? 1 : 0;
            return count;
        }();
        QCOMPARE(enabledBoxes, 3);
        test::SetControls(*dialog_, {ticked + "=0"});
        QVERIFY(other->isEnabled());
    }

    // The two date bounds cannot both be off: unticking the second one ticks the other one back.
    void datePickersKeepOneBound_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("left off, right on") << QStringList{"edtDateLeftChecked=0"} << false << true;
        QTest::newRow("right off then left off ticks right")
            << QStringList{"edtDateRightChecked=0", "edtDateLeftChecked=0"} << false << true;
        QTest::newRow("left off then right off ticks left")
            << QStringList{"edtDateLeftChecked=0", "edtDateRightChecked=0"} << true << false;
    }
    void datePickersKeepOneBound()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, left);
        QFETCH(bool, right);
        test::SetControls(*dialog_, QStringList{"rbtDateSpecify=1"} + steps);
        QCOMPARE(Control<QCheckBox>("edtDateLeftChecked")->isChecked(), left);
        QCOMPARE(Control<QCheckBox>("edtDateRightChecked")->isChecked(), right);
        // An unticked bound cannot be edited.
        QCOMPARE(Control<QDateEdit>("edtDateLeftDate")->isEnabled(), left);
    }

    // message is a text ID, argument is the part of the input formatted into that text, tab is the
    // page that must be shown and focus the control that must hold focus.
    void okChecks_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message"); // text ID, empty when OK closes the dialog
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("focus");
        // A mask made only of spaces is rejected as blank.
        QTest::newRow("blank include mask")
            << QStringList{"rbtMaskSpecify=1", "cmbMaskIncluded=   "} << "2633" << "" << "tbsMask" << "cmbMaskIncluded";
        // With the exclude radio on, the exclude box is the one checked, so it is blank even
        // though the include box has text.
        QTest::newRow("blank exclude mask")
            << QStringList{"rbtMaskSpecify=1", "cmbMaskIncluded=*.txt", "rbtMaskExcluded=1"} << "2633" << ""
            << "tbsMask" << "cmbMaskExcluded";
        QTest::newRow("the other mask box may be blank")
            << QStringList{"rbtMaskSpecify=1", "cmbMaskIncluded=*.txt"} << "" << "" << "" << "";
        // The argument is only the broken element "[abc", not the whole mask list.
        QTest::newRow("broken include mask")
            << QStringList{"rbtMaskSpecify=1", "cmbMaskIncluded=*.txt;[abc"} << "2653" << "[abc" << "tbsMask"
            << "cmbMaskIncluded";
        QTest::newRow("broken exclude mask")
            << QStringList{"rbtMaskSpecify=1", "rbtMaskExcluded=1", "cmbMaskExcluded=a[]b;*.tmp"} << "2653" << "a[]b"
            << "tbsMask" << "cmbMaskExcluded";
        // "less than 0 KB" can match nothing and is rejected, while "greater than 0 KB" is
        // accepted.
        QTest::newRow("less than 0 KB")
            << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=1"} << "2634" << "" << "tbsSize" << "edtSizeSpecifyFirst";
        QTest::newRow("greater than 0 KB") << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=0"} << "" << ""
                                           << "" << "";
        // Equal bounds are accepted; a last bound below the first is rejected and focus goes to
        // the last bound.
        QTest::newRow("between 5 and 5")
            << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=3", "edtSizeSpecifyFirst=5", "edtSizeSpecifyLast=5"}
            << "" << "" << "" << "";
        QTest::newRow("between 5 and 4")
            << QStringList{"rbtSizeSpecify=1", "cmbSizeSpecify=3", "edtSizeSpecifyFirst=5", "edtSizeSpecifyLast=4"}
            << "2635" << "" << "tbsSize" << "edtSizeSpecifyLast";
        // Date values are day offsets from today: 0 is today and -1 yesterday; focus lands on the
        // whole left picker.
        QTest::newRow("right day before left")
            << QStringList{"rbtDateSpecify=1", "edtDateLeftDate=0", "edtDateRightDate=-1"} << "2636" << ""
            << "tbsDate" << "edtDateLeft";
        QTest::newRow("same day") << QStringList{"rbtDateSpecify=1", "edtDateLeftDate=-3", "edtDateRightDate=-3"}
                                  << "" << "" << "" << "";
        // An unticked right bound takes no part in the order check.
        QTest::newRow("earlier right day unticked")
            << QStringList{"rbtDateSpecify=1", "edtDateRightDate=-5", "edtDateRightChecked=0"} << "" << "" << "" << "";
        QTest::newRow("no attribute ticked")
            << QStringList{"rbtAttrSpecify=1"} << "2637" << "" << "tbsAttr" << "cbxAttrReadOnlyInclude";
        // Attributes, size and masks are all set wrongly here; only the mask message appears, so
        // the mask check comes before the size and attribute checks.
        QTest::newRow("first failed check wins")
            << QStringList{"rbtAttrSpecify=1", "rbtSizeSpecify=1", "cmbSizeSpecify=1", "rbtMaskSpecify=1"} << "2633"
            << "" << "tbsMask" << "cmbMaskIncluded";
    }
    void okChecks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QFETCH(QString, argument);
        QFETCH(QString, tab);
        QFETCH(QString, focus);
        test::MessageLog messages;
        test::SetControls(*dialog_, steps);
        auto* tabs = Control<QTabWidget>("pgcFilter");
        // Start elsewhere, so that showing the tab is seen.
        tabs->setCurrentWidget(dialog_->findChild<QWidget*>(tab == "tbsMask" ? "tbsAttr" : "tbsMask"));
        // Focus is moved to Cancel so that the focus check cannot pass on the dialog's first
        // focus.
        Control<QPushButton>("btnCancel")->setFocus();
        Ok();
        // Rows without a message expect OK to close the dialog without a message and to write a
        // non-empty filter.
        if (message.isEmpty()) {
            QVERIFY2(messages.Texts.isEmpty(), qPrintable(messages.Texts.join('|')));
            QCOMPARE(dialog_->result(), int(QDialog::Accepted));
            QVERIFY(!filter_.IsEmpty());
            return;
        }
        const QString expected = argument.isEmpty() ? texts_.GetText(message) : FormatText(texts_.GetText(message), {argument});
        QCOMPARE(messages.Texts, QStringList{expected});
        QCOMPARE(messages.Kinds.first(), TMessageKind::Info);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(tabs->currentWidget()->objectName(), tab);
        QVERIFY2(HasFocus(*dialog_, dialog_->findChild<QWidget*>(focus)),
                 qPrintable(dialog_->focusWidget() ? dialog_->focusWidget()->objectName() : "nothing"));
        // A failed OK writes nothing: the filter stays empty and no mask history is saved.
        QVERIFY(filter_.IsEmpty());
        QCOMPARE(ReadIntegerValue("combo-include-ext_count", 0), 0);
    }

    void okWritesTheFilter()
    {
        // Date offsets -2 and 0 are two days ago and today; the include masks carry leading and
        // trailing spaces.
        test::SetControls(*dialog_, {"rbtMaskSpecify=1", "cmbMaskIncluded=  *.txt;*.doc  ", "cmbMaskExcluded=*.tmp",
                         "rbtSizeSpecify=1", "cmbSizeSpecify=3", "edtSizeSpecifyFirst=2", "edtSizeSpecifyLast=9",
                         "rbtDateSpecify=1", "cmbDateType=1", "edtDateLeftDate=-2", "edtDateRightDate=0",
                         "rbtAttrSpecify=1", "cbxAttrHiddenInclude=1", "cbxAttrReadOnlyInclude=1"});
        Ok();
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QVERIFY(filter_.MaskOn);
        // The spaces are trimmed from the stored masks.
        QCOMPARE(filter_.IncludeMasks, std::string("*.txt;*.doc"));
        // The exclude text is not written because the include radio is the one chosen.
        QCOMPARE(filter_.ExcludeMasks, std::string()); // only the chosen box counts
        QVERIFY(filter_.SizeOn);
        QCOMPARE(int(filter_.SizeCompare), 3);
        QCOMPARE(filter_.SizeFirst, std::int64_t(2));
        QCOMPARE(filter_.SizeLast, std::int64_t(9));
        QVERIFY(filter_.DateOn);
        QCOMPARE(int(filter_.DateKind), 1);
        // Whole days: from the first instant of the left day to the last of the right.
        QCOMPARE(filter_.DateFrom, Today() - 2);
        // The right bound lies at or after the last second of today plus 0.999 s and before the
        // next midnight.
        QVERIFY(filter_.DateTo >= Today(23, 59, 59) + 0.999 / 86400 && filter_.DateTo < Today() + 1);
        QVERIFY(filter_.AttrOn);
        // Read-only is written as "r" ahead of hidden as "h".
        QCOMPARE(filter_.IncludeAttrs, std::string("rh"));
        QCOMPARE(filter_.ExcludeAttrs, std::string());
        // Both histories are saved whatever was chosen.
        QCOMPARE(ReadStringValue("combo-include-ext_item0", ""), QStringLiteral("*.txt;*.doc"));
        QCOMPARE(ReadStringValue("combo-exclude-ext_item0", ""), QStringLiteral("*.tmp"));

        // Opened again, the dialog shows what it wrote.
        Open();
        QVERIFY(Control<QRadioButton>("rbtMaskSpecify")->isChecked());
        QVERIFY(Control<QRadioButton>("rbtMaskIncluded")->isChecked());
        QCOMPARE(Control<QComboBox>("cmbMaskIncluded")->currentText(), QStringLiteral("*.txt;*.doc"));
        QCOMPARE(Control<QComboBox>("cmbMaskExcluded")->currentText(), QString());
        QCOMPARE(Control<QComboBox>("cmbSizeSpecify")->currentIndex(), 3);
        QCOMPARE(Control<QSpinBox>("edtSizeSpecifyLast")->value(), 9);
        QCOMPARE(Control<QComboBox>("cmbDateType")->currentIndex(), 1);
        QCOMPARE(Control<QDateEdit>("edtDateLeftDate")->date(), QDate::currentDate().addDays(-2));
        QCOMPARE(Control<QDateEdit>("edtDateRightDate")->date(), QDate::currentDate());
        QVERIFY(Control<QCheckBox>("cbxAttrHiddenInclude")->isChecked());
        // On reopening, the ticked hidden include box disables its exclude partner again.
        QVERIFY(!Control<QCheckBox>("cbxAttrHiddenExclude")->isEnabled());
        QVERIFY(Control<QSpinBox>("edtSizeSpecifyLast")->isEnabled());
    }

    // A zero DateFrom means no left bound: the dialog shows the left picker unticked and OK keeps
    // it at zero, while the right bound noon today is written back as the end of that day.
    void anOpenBoundStaysZero()
    {
        filter_.DateOn = true;
        filter_.DateTo = Today() + 0.5;
        Open();
        QVERIFY(!Control<QCheckBox>("edtDateLeftChecked")->isChecked());
        QVERIFY(Control<QCheckBox>("edtDateRightChecked")->isChecked());
        Ok();
        QCOMPARE(filter_.DateFrom, 0.0);
        QVERIFY(filter_.DateTo > Today() + 0.99);
    }

    // Default sets every part back to "any" but keeps the boxes' texts and ticks; the filter
    // itself changes only when OK is pressed.
    void defaultButtonClearsOnlyOnOk()
    {
        filter_.MaskOn = true;
        filter_.ExcludeMasks = "*.bak";
        filter_.AttrOn = true;
        filter_.ExcludeAttrs = "h";
        Open();
        QVERIFY(Control<QRadioButton>("rbtMaskExcluded")->isChecked());
        Control<QPushButton>("btnDefault")->click();
        for (const char* any : {"rbtMaskAny", "rbtSizeAny", "rbtDateAny", "rbtAttrAny"})
            QVERIFY2(Control<QRadioButton>(any)->isChecked(), any);
        QVERIFY(!Control<QComboBox>("cmbMaskExcluded")->isEnabled());
        QCOMPARE(Control<QComboBox>("cmbMaskExcluded")->currentText(), QStringLiteral("*.bak"));
        QVERIFY(Control<QCheckBox>("cbxAttrHiddenExclude")->isChecked());
        QVERIFY(!filter_.IsEmpty());
        Ok();
        QVERIFY(filter_.IsEmpty());
    }

    // Cancel writes neither the filter nor the mask history.
    void cancelChangesNothing()
    {
        test::SetControls(*dialog_, {"rbtMaskSpecify=1", "cmbMaskIncluded=*.txt"});
        Control<QPushButton>("btnCancel")->click();
        QVERIFY(filter_.IsEmpty());
        QCOMPARE(ReadIntegerValue("combo-include-ext_count", 0), 0);
    }

    void historiesListAndSaveInTheirOrder()
    {
        WriteIntegerValue("combo-include-ext_count", 2);
        WriteStringValue("combo-include-ext_item0", "first text");
        WriteStringValue("combo-include-ext_item1", "second text");
        filter_.MaskOn = true;
        filter_.IncludeMasks = "*.kept";
        Open();
        auto* combo = Control<QComboBox>("cmbMaskIncluded");
        // Stored as item0 "first text" and item1 "second text", the box lists them with the last
        // stored first.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("second text"));
        QCOMPARE(combo->itemText(1), QStringLiteral("first text"));
        // The box shows the filter's current masks, which are not in the history.
        QCOMPARE(combo->currentText(), QStringLiteral("*.kept"));
        test::SetControls(*dialog_, {"cmbMaskIncluded=new text"});
        Ok();
        // After OK the store holds "second text" at item0 and "new text" at item2.
        QCOMPARE(ReadStringValue("combo-include-ext_item0", ""), QStringLiteral("second text"));
        QCOMPARE(ReadStringValue("combo-include-ext_item2", ""), QStringLiteral("new text"));
        Open();
        combo = Control<QComboBox>("cmbMaskIncluded");
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        // Reopening lists the store in reverse again, so the new text comes first.
        QCOMPARE(listed, (QStringList{"new text", "first text", "second text"}));

        // The same text in other letters writes nothing.
        test::SetControls(*dialog_, {"cmbMaskIncluded=NEW TEXT"});
        Ok();
        // The count stays 3, so a text differing only in letter case is treated as already
        // present.
        QCOMPARE(ReadIntegerValue("combo-include-ext_count", 0), 3);
    }

    void maskMenuFillsTheBoxThatOpenedIt()
    {
        test::SetControls(*dialog_, {"rbtMaskSpecify=1", "cmbMaskIncluded=*.keep"});
        auto* menu = Control<QMenu>("mnuMask");
        const QList<QAction*> items = menu->actions();
        // Eleven actions: eight groups at 0 to 7, a separator at 8 and two more items at 9 and 10.
        QCOMPARE(items.size(), 11);
        QCOMPARE(items[0]->text(), Text("2645"));
        QCOMPARE(items[7]->text(), Text("2651") + " 2");
        QVERIFY(items[8]->isSeparator());
        QCOMPARE(items[9]->text(), Text("2643"));
        QCOMPARE(items[10]->text(), Text("2644"));

        // The button that opens the menu decides which box the choice fills; the menu pops up
        // below that button.
        Control<QPushButton>("btnMaskExcludedSelect")->click();
        QVERIFY(menu->isVisible());
        const QPoint below = Control<QPushButton>("btnMaskExcludedSelect")->mapToGlobal(QPoint(0, 0));
        QVERIFY(menu->pos().y() > below.y());
        // Item 1 is the pictures group built from the loader's .PNG and .JPG, which fills only the
        // exclude box, as "*.jpg;*.png".
        items[1]->trigger();
        menu->hide();
        QCOMPARE(Control<QComboBox>("cmbMaskExcluded")->currentText(), QStringLiteral("*.jpg;*.png"));
        QCOMPARE(Control<QComboBox>("cmbMaskIncluded")->currentText(), QStringLiteral("*.keep"));
        // Clear empties only the box whose button opened the menu last.
        Control<QAction>("mniMaskClear")->trigger();
        QCOMPARE(Control<QComboBox>("cmbMaskExcluded")->currentText(), QString());
        Control<QPushButton>("btnMaskIncludedSelect")->click();
        menu->hide();
        Control<QAction>("mniMaskClear")->trigger();
        QCOMPARE(Control<QComboBox>("cmbMaskIncluded")->currentText(), QString());
    }

    void groupsDialogEditsTakeEffectAtOnce()
    {
        test::SetControls(*dialog_, {"rbtMaskSpecify=1"});
        QString title;
        QStringList labels;
        // The groups dialog has one label per group, eight in all; a group's masks are trimmed on
        // OK, saved to settings at once and used by the menu without reopening anything.
        test::OnNextModal([&](QWidget* groups) {
            title = groups->windowTitle();
            for (QLabel* label : groups->findChildren<QLabel*>())
                labels << label->text();
            test::SaveShot(*groups, "filter-groups");
            Child<QLineEdit>(*groups, "edtExt6")->setText("  *.ISO;*.Img ");
            Child<QPushButton>(*groups, "btnOK")->click();
        });
        Control<QAction>("mniFilterGroupExt")->trigger();
        QCOMPARE(title, Text("2652"));
        QCOMPARE(labels.size(), 8);
        QCOMPARE(labels[0], Text("2645") + ":");
        QCOMPARE(labels[6], Text("2651") + " 1:");
        QCOMPARE(groups_->Item(6).GroupMasks, QStringLiteral("*.ISO;*.Img"));
        QCOMPARE(ReadStringValue("group-ext-item-6-ext", ""), QStringLiteral("*.ISO;*.Img"));
        QCOMPARE(ReadIntegerValue("group-ext-count", 0), 8);
        Control<QAction>("mniMaskGroup6")->trigger();
        QCOMPARE(Control<QComboBox>("cmbMaskIncluded")->currentText(), QStringLiteral("*.ISO;*.Img"));

        // Cancel keeps the groups.
        test::OnNextModal([](QWidget* groups) {
            Child<QLineEdit>(*groups, "edtExt0")->setText("*.x");
            Child<QPushButton>(*groups, "btnCancel")->click();
        });
        Control<QAction>("mniFilterGroupExt")->trigger();
        // After Cancel, group 0 still begins with its default mask.
        QVERIFY(groups_->Item(0).GroupMasks.startsWith("*.cda;"));
    }

    void nothingIsClipped_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << QString::fromUtf8("Русский");
    }
    void nothingIsClipped()
    {
        QFETCH(QString, language);
        // The language is set before Open, since the dialog takes its texts when it is built.
        texts_.CurrentLanguage = language;
        Open();
        auto* tabs = Control<QTabWidget>("pgcFilter");
        // Every part is switched on with "between" sizes and an attribute ticked, so every
        // optional control is shown and enabled.
        test::SetControls(*dialog_, {"rbtMaskSpecify=1", "rbtSizeSpecify=1", "cmbSizeSpecify=3", "rbtDateSpecify=1",
                         "rbtAttrSpecify=1", "cbxAttrReadOnlyInclude=1"});
        for (const QString& tab : kTabs) {
            tabs->setCurrentWidget(dialog_->findChild<QWidget*>(tab));
            // The short wait lets the newly shown tab lay out before widths are compared with size
            // hints.
            QTest::qWait(1);
            for (QAbstractButton* button : dialog_->findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text().isEmpty())
                    continue;
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            }
            for (QLabel* label : dialog_->findChildren<QLabel*>())
                if (label->isVisible())
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
            test::SaveShot(*dialog_, QStringLiteral("filter-%1-%2").arg(language == "English" ? "en" : "ru", tab));
        }
    }
};

QTEST_MAIN(FilterTest)

#include "FilterTest.moc"
