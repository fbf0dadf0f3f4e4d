/*
 * Edits a TSearchFilter in a dialog with four tabs, masks, size, date and attributes, each
 * choosing between any value and specific controls. The constructor builds the tabs, fills
 * captions and combo items through ApplyLanguage, copies the filter into the controls with
 * LoadFilter and adds the saved mask histories; RefreshEnabled then enables the specific controls
 * only where their tab asks for them. OK runs CheckControls, and only when every tab passes does
 * WriteFilter rebuild the filter and the histories get saved; Cancel leaves the filter untouched.
 * One mask-group menu serves both mask combos, filling whichever one maskTarget_ names.
 */
#include "filter/Filter.h"

#include "filter/CheckedDateEdit.h"
#include "filter/ComboHistory.h"
#include "filter/FileGroupExt.h"
#include "filter/FilterGroupExt.h"
#include "filter/SearchFilter.h"
#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpForm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <tuple>
#include <utility>

namespace ts::gui {

namespace {

constexpr int kHelpTopic = 4;
// Indices into cmbSizeSpecify's items, so they follow the order of the four texts ApplyLanguage
// puts there: 1 is the second, 3 the fourth.
constexpr int kSizeLess = 1;
constexpr int kSizeBetween = 3;
// Keys under which each mask combo's history is read when the dialog opens and written on OK.
const QString kIncludeHistory = QStringLiteral("combo-include-ext");
const QString kExcludeHistory = QStringLiteral("combo-exclude-ext");

// A tab's choice between any value and a specific one, above the specific controls.
QVBoxLayout* ChoiceLayout(QWidget* tab, QRadioButton* any, QRadioButton* specify)
{
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(any);
    layout->addWidget(specify);
    return layout;
}

// The controls that belong to the specific choice, indented below it.
QWidget* Indented(QLayout* inner, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setLayout(inner);
    // The 20-pixel left margin sets the panel under its specific radio.
    inner->setContentsMargins(20, 0, 0, 0);
    return panel;
}

QSpinBox* SizeField(const char* name, QWidget* parent)
{
    QSpinBox* field = Named<QSpinBox>(name, parent);
    field->setRange(0, INT_MAX);
    // Wide enough for the ten digits of INT_MAX plus 30 pixels.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) + 30);
    return field;
}

QString Letters(const QCheckBox* readOnly, const QCheckBox* hidden)
{
    // Example: both boxes ticked give "rh" and neither gives an empty string; LoadFilter reads the
    // letters back with contains, so their order is not relied on.
    QString letters;
    if (readOnly->isChecked())
        letters += QLatin1Char('r');
    if (hidden->isChecked())
        letters += QLatin1Char('h');
    return letters;
}

} // namespace

void LoadComboHistory(const QString& name, QComboBox& combo)
{
    // The typed text is saved first because inserting items into an editable combo can replace its
    // edit text; the history goes before any items already present, and index -1 leaves no item
    // chosen, so the restored text is what shows.
    const QString text = combo.currentText();
    combo.insertItems(0, ReadComboHistory(name));
    combo.setCurrentIndex(-1);
    combo.setEditText(text);
}

void SaveComboHistory(const QString& name, const QComboBox& combo)
{
    QStringList shown;
    for (int i = 0; i < combo.count(); ++i)
        shown << combo.itemText(i);
    WriteComboHistory(name, shown, combo.currentText());
}

TfrmFilter::TfrmFilter(TSearchFilter& filter, TListFileGroupExt& groups, const TLangList& texts, QWidget* parent)
    : QDialog(parent), filter_(filter), groups_(groups), texts_(texts)
{
    setObjectName(QStringLiteral("frmFilter"));
    // The four tabs are built first, since every connect below uses the controls they create.
    pgcFilter = Named<QTabWidget>("pgcFilter", this);
    pgcFilter->addTab(CreateMaskTab(), QString());
    pgcFilter->addTab(CreateSizeTab(), QString());
    pgcFilter->addTab(CreateDateTab(), QString());
    pgcFilter->addTab(CreateAttrTab(), QString());

    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&btnOK, "btnOK"}, {&btnCancel, "btnCancel"}, {&btnDefault, "btnDefault"}, {&btnHelp, "btnHelp"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcFilter);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each toggle of these radios and attribute boxes reruns RefreshEnabled; switching a pair
    // fires it for both buttons, which only repeats the same result.
    for (QRadioButton* radio : {rbtMaskAny, rbtMaskSpecify, rbtMaskIncluded, rbtMaskExcluded, rbtSizeAny,
                                rbtSizeSpecify, rbtDateAny, rbtDateSpecify, rbtAttrAny, rbtAttrSpecify})
        connect(radio, &QRadioButton::toggled, this, &TfrmFilter::RefreshEnabled);
    for (QCheckBox* box : {cbxAttrReadOnlyInclude, cbxAttrHiddenInclude, cbxAttrReadOnlyExclude, cbxAttrHiddenExclude})
        connect(box, &QCheckBox::toggled, this, &TfrmFilter::RefreshEnabled);
    connect(cmbSizeSpecify, &QComboBox::currentIndexChanged, this, &TfrmFilter::RefreshEnabled);
    connect(cmbDateType, &QComboBox::currentIndexChanged, this, &TfrmFilter::RefreshEnabled);
    for (TCheckedDateEdit* picker : {edtDateLeft, edtDateRight})
        connect(picker, &TCheckedDateEdit::clicked, this, [this, picker] { DatePickerClick(picker); });
    // 1 and 2 name the included and excluded combos for the shared mask menu.
    connect(btnMaskIncludedSelect, &QPushButton::clicked, this, [this] { MaskSelectClick(1); });
    connect(btnMaskExcludedSelect, &QPushButton::clicked, this, [this] { MaskSelectClick(2); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmFilter::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmFilter::btnDefaultClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });

    // Captions and combo items must come before the index settings below, since the combos are
    // empty until ApplyLanguage fills them.
    ApplyLanguage();
    pgcFilter->setCurrentIndex(0);
    cmbDateType->setCurrentIndex(0);
    cmbSizeSpecify->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    // Both pickers start on today, so a bound the loaded filter leaves unset still shows a day.
    edtDateLeft->SetDate(today);
    edtDateRight->SetDate(today);
    CreateMaskMenu();
    // LoadFilter runs before the histories are added, and LoadComboHistory keeps the edit text, so
    // the loaded masks stay in the edits.
    LoadFilter();
    LoadComboHistory(kIncludeHistory, *cmbMaskIncluded);
    LoadComboHistory(kExcludeHistory, *cmbMaskExcluded);
    // A final pass makes the enabled state match the loaded choices even where loading toggled
    // nothing.
    RefreshEnabled();
}

QWidget* TfrmFilter::CreateMaskTab()
{
    tbsMask = Named<QWidget>("tbsMask");
    rbtMaskAny = Named<QRadioButton>("rbtMaskAny", tbsMask);
    rbtMaskSpecify = Named<QRadioButton>("rbtMaskSpecify", tbsMask);
    rbtMaskAny->setChecked(true);
    QVBoxLayout* layout = ChoiceLayout(tbsMask, rbtMaskAny, rbtMaskSpecify);

    auto* grid = new QGridLayout;
    pnlMaskSpecify = Indented(grid, tbsMask);
    pnlMaskSpecify->setObjectName(QStringLiteral("pnlMaskSpecify"));
    rbtMaskIncluded = Named<QRadioButton>("rbtMaskIncluded", pnlMaskSpecify);
    rbtMaskExcluded = Named<QRadioButton>("rbtMaskExcluded", pnlMaskSpecify);
    rbtMaskIncluded->setChecked(true);
    int row = 0;
    // Each pass lays out one choice: its radio across both columns, then the combo and its select
    // button on the next row, so rows 0 to 3 are used; with NoInsert, pressing Enter does not add
    // the typed text as an item.
    for (auto [radio, combo, button, comboName, buttonName] :
         {std::tuple{rbtMaskIncluded, &cmbMaskIncluded, &btnMaskIncludedSelect, "cmbMaskIncluded",
                     "btnMaskIncludedSelect"},
          std::tuple{rbtMaskExcluded, &cmbMaskExcluded, &btnMaskExcludedSelect, "cmbMaskExcluded",
                     "btnMaskExcludedSelect"}}) {
        *combo = Named<QComboBox>(comboName, pnlMaskSpecify);
        (*combo)->setEditable(true);
        (*combo)->setInsertPolicy(QComboBox::NoInsert);
        (*combo)->setMinimumContentsLength(30);
        (*combo)->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        *button = Named<QPushButton>(buttonName, pnlMaskSpecify);
        (*button)->setAutoDefault(false);
        grid->addWidget(radio, row++, 0, 1, 2);
        grid->addWidget(*combo, row, 0);
        grid->addWidget(*button, row++, 1);
    }
    grid->setColumnStretch(0, 1);
    layout->addWidget(pnlMaskSpecify);
    layout->addStretch(1);
    return tbsMask;
}

QWidget* TfrmFilter::CreateSizeTab()
{
    tbsSize = Named<QWidget>("tbsSize");
    rbtSizeAny = Named<QRadioButton>("rbtSizeAny", tbsSize);
    rbtSizeSpecify = Named<QRadioButton>("rbtSizeSpecify", tbsSize);
    rbtSizeAny->setChecked(true);
    QVBoxLayout* layout = ChoiceLayout(tbsSize, rbtSizeAny, rbtSizeSpecify);
    cmbSizeSpecify = Named<QComboBox>("cmbSizeSpecify", tbsSize);
    // The size fields take 0 up to INT_MAX.
    edtSizeSpecifyFirst = SizeField("edtSizeSpecifyFirst", tbsSize);
    lblSizeSpecifyAnd = Named<QLabel>("lblSizeSpecifyAnd", tbsSize);
    lblSizeSpecifyAnd->setText(QStringLiteral("and"));
    edtSizeSpecifyLast = SizeField("edtSizeSpecifyLast", tbsSize);
    auto* row = new QHBoxLayout;
    row->addWidget(cmbSizeSpecify);
    row->addWidget(edtSizeSpecifyFirst);
    row->addWidget(lblSizeSpecifyAnd);
    row->addWidget(edtSizeSpecifyLast);
    row->addStretch(1);
    layout->addWidget(Indented(row, tbsSize));
    layout->addStretch(1);
    return tbsSize;
}

QWidget* TfrmFilter::CreateDateTab()
{
    tbsDate = Named<QWidget>("tbsDate");
    rbtDateAny = Named<QRadioButton>("rbtDateAny", tbsDate);
    rbtDateSpecify = Named<QRadioButton>("rbtDateSpecify", tbsDate);
    rbtDateAny->setChecked(true);
    QVBoxLayout* layout = ChoiceLayout(tbsDate, rbtDateAny, rbtDateSpecify);
    lblDateLeft = Named<QLabel>("lblDateLeft", tbsDate);
    edtDateLeft = new TCheckedDateEdit("edtDateLeft", tbsDate);
    lblDateRight = Named<QLabel>("lblDateRight", tbsDate);
    edtDateRight = new TCheckedDateEdit("edtDateRight", tbsDate);
    lblDateType = Named<QLabel>("lblDateType", tbsDate);
    cmbDateType = Named<QComboBox>("cmbDateType", tbsDate);
    // Both bounds start ticked; LoadFilter may untick one whose stored value is 0.
    edtDateLeft->SetChecked(true);
    edtDateRight->SetChecked(true);
    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblDateLeft, edtDateLeft}, {lblDateRight, edtDateRight}, {lblDateType, cmbDateType}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    // Stretch in the empty third column keeps labels and fields at their natural width.
    grid->setColumnStretch(2, 1);
    layout->addWidget(Indented(grid, tbsDate));
    layout->addStretch(1);
    return tbsDate;
}

QWidget* TfrmFilter::CreateAttrTab()
{
    tbsAttr = Named<QWidget>("tbsAttr");
    rbtAttrAny = Named<QRadioButton>("rbtAttrAny", tbsAttr);
    rbtAttrSpecify = Named<QRadioButton>("rbtAttrSpecify", tbsAttr);
    rbtAttrAny->setChecked(true);
    QVBoxLayout* layout = ChoiceLayout(tbsAttr, rbtAttrAny, rbtAttrSpecify);
    lblAttrInclude = Named<QLabel>("lblAttrInclude", tbsAttr);
    cbxAttrReadOnlyInclude = Named<QCheckBox>("cbxAttrReadOnlyInclude", tbsAttr);
    cbxAttrHiddenInclude = Named<QCheckBox>("cbxAttrHiddenInclude", tbsAttr);
    lblAttrExclude = Named<QLabel>("lblAttrExclude", tbsAttr);
    cbxAttrReadOnlyExclude = Named<QCheckBox>("cbxAttrReadOnlyExclude", tbsAttr);
    cbxAttrHiddenExclude = Named<QCheckBox>("cbxAttrHiddenExclude", tbsAttr);
    auto* grid = new QGridLayout;
    // Each heading spans three columns above its pair of boxes.
    grid->addWidget(lblAttrInclude, 0, 0, 1, 3);
    grid->addWidget(cbxAttrReadOnlyInclude, 1, 0);
    grid->addWidget(cbxAttrHiddenInclude, 1, 1);
    grid->addWidget(lblAttrExclude, 2, 0, 1, 3);
    grid->addWidget(cbxAttrReadOnlyExclude, 3, 0);
    grid->addWidget(cbxAttrHiddenExclude, 3, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(Indented(grid, tbsAttr));
    layout->addStretch(1);
    return tbsAttr;
}

// One item per group, then the clearing and the groups dialog. A group's masks are
// read when its item is chosen, so edits in the groups dialog count at once.
void TfrmFilter::CreateMaskMenu()
{
    mnuMask = Named<QMenu>("mnuMask", this);
    for (int i = 0; i < groups_.Count(); ++i) {
        QAction* item = mnuMask->addAction(groups_.Item(i).GroupName);
        item->setObjectName(QStringLiteral("mniMaskGroup%1").arg(i));
        // The index is captured rather than the masks, and MaskTarget is read when the item fires,
        // so the menu fills the combo whose button opened it.
        connect(item, &QAction::triggered, this, [this, i] { MaskTarget()->setEditText(groups_.Item(i).GroupMasks); });
    }
    mnuMask->addSeparator()->setObjectName(QStringLiteral("N6"));
    mniMaskClear = mnuMask->addAction(texts_.GetText(QStringLiteral("2643")));
    mniMaskClear->setObjectName(QStringLiteral("mniMaskClear"));
    mniFilterGroupExt = mnuMask->addAction(texts_.GetText(QStringLiteral("2644")));
    mniFilterGroupExt->setObjectName(QStringLiteral("mniFilterGroupExt"));
    connect(mniMaskClear, &QAction::triggered, this, [this] { MaskTarget()->setEditText(QString()); });
    connect(mniFilterGroupExt, &QAction::triggered, this, [this] {
        // Runs modally on the same group list the menu items read from.
        TfrmFilterGroupExt dialog(groups_, texts_, this);
        dialog.exec();
    });
}

void TfrmFilter::ApplyLanguage()
{
    // Looks up a caption by its id in the language list.
    const auto text = [this](const char* id) { return texts_.GetText(QString::fromLatin1(id)); };
    setWindowTitle(text("262"));
    const std::pair<QWidget*, const char*> tabs[] = {{tbsMask, "263"}, {tbsSize, "264"}, {tbsDate, "265"}, {tbsAttr, "266"}};
    // Tab texts are placed by widget through indexOf, not by position.
    for (const auto& [tab, id] : tabs)
        pgcFilter->setTabText(pgcFilter->indexOf(tab), text(id));
    const std::pair<QAbstractButton*, const char*> captions[] = {
        {rbtMaskAny, "267"}, {rbtMaskSpecify, "268"}, {rbtMaskIncluded, "269"}, {rbtMaskExcluded, "2610"},
        {btnMaskIncludedSelect, "2611"}, {btnMaskExcludedSelect, "2611"}, {rbtSizeAny, "2613"},
        {rbtSizeSpecify, "2614"}, {rbtDateAny, "2619"}, {rbtDateSpecify, "2620"}, {rbtAttrAny, "2627"},
        {rbtAttrSpecify, "2628"}, {cbxAttrReadOnlyInclude, "2630"}, {cbxAttrHiddenInclude, "2631"},
        {cbxAttrReadOnlyExclude, "2630"}, {cbxAttrHiddenExclude, "2631"}, {btnDefault, "2612"},
        {btnHelp, "361"}, {btnOK, "209"}, {btnCancel, "2010"}};
    for (const auto& [button, id] : captions)
        button->setText(text(id));
    lblDateLeft->setText(text("2621"));
    lblDateRight->setText(text("2622"));
    lblDateType->setText(text("2623"));
    lblAttrInclude->setText(text("2629"));
    lblAttrExclude->setText(text("2632"));
    const std::pair<QComboBox*, QStringList> lists[] = {
        {cmbSizeSpecify, {text("2615"), text("2616"), text("2617"), text("2618")}},
        {cmbDateType, {text("2624"), text("2625"), text("2626")}}};
    for (const auto& [combo, items] : lists) {
        // Refilling a combo clears its index, so the index is kept and restored; on the first call
        // from the constructor the combos are still empty, the kept index is -1, and the
        // constructor then sets index 0 itself.
        const int selected = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(selected);
    }
}

void TfrmFilter::LoadFilter()
{
    // A tab whose flag is off keeps the any choice and the defaults set while building.
    if (filter_.MaskOn) {
        rbtMaskSpecify->setChecked(true);
        cmbMaskIncluded->setEditText(QString::fromStdString(filter_.IncludeMasks));
        cmbMaskExcluded->setEditText(QString::fromStdString(filter_.ExcludeMasks));
        // When both mask lists are non-empty, the excluded radio is checked last and wins; both
        // texts still load into their combos.
        if (!filter_.IncludeMasks.empty())
            rbtMaskIncluded->setChecked(true);
        if (!filter_.ExcludeMasks.empty())
            rbtMaskExcluded->setChecked(true);
    }
    if (filter_.SizeOn) {
        rbtSizeSpecify->setChecked(true);
        // The stored comparison is used directly as the combo index, in the order kSizeLess and
        // kSizeBetween assume.
        cmbSizeSpecify->setCurrentIndex(filter_.SizeCompare);
        edtSizeSpecifyFirst->setValue(static_cast<int>(filter_.SizeFirst));
        edtSizeSpecifyLast->setValue(static_cast<int>(filter_.SizeLast));
    }
    if (filter_.DateOn) {
        rbtDateSpecify->setChecked(true);
        cmbDateType->setCurrentIndex(filter_.DateKind);
        const std::pair<TCheckedDateEdit*, double> bounds[] = {{edtDateLeft, filter_.DateFrom},
                                                               {edtDateRight, filter_.DateTo}};
        for (const auto& [picker, value] : bounds) {
            // A stored 0 counts as an absent bound: that picker is unticked and keeps today's
            // date; any other value is turned into its day.
            picker->SetChecked(value != 0);
            if (value != 0)
                picker->SetDateTime(value);
        }
    }
    if (filter_.AttrOn) {
        rbtAttrSpecify->setChecked(true);
        const QString include = QString::fromStdString(filter_.IncludeAttrs);
        const QString exclude = QString::fromStdString(filter_.ExcludeAttrs);
        // Letters are looked for anywhere in the string, so "hr" and "rh" tick the same boxes.
        cbxAttrReadOnlyInclude->setChecked(include.contains(QLatin1Char('r')));
        cbxAttrHiddenInclude->setChecked(include.contains(QLatin1Char('h')));
        cbxAttrReadOnlyExclude->setChecked(exclude.contains(QLatin1Char('r')));
        cbxAttrHiddenExclude->setChecked(exclude.contains(QLatin1Char('h')));
    }
}

void TfrmFilter::RefreshEnabled()
{
    const bool mask = rbtMaskSpecify->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{rbtMaskIncluded, rbtMaskExcluded, cmbMaskIncluded,
                                                            cmbMaskExcluded, btnMaskIncludedSelect, btnMaskExcludedSelect})
        control->setEnabled(mask);

    const bool size = rbtSizeSpecify->isChecked();
    // The second size field and its label work only for between: index 3 enables both, while the
    // other comparisons use the first field alone.
    const bool between = size && cmbSizeSpecify->currentIndex() == kSizeBetween;
    cmbSizeSpecify->setEnabled(size);
    edtSizeSpecifyFirst->setEnabled(size);
    edtSizeSpecifyLast->setEnabled(between);
    lblSizeSpecifyAnd->setEnabled(between);

    const bool date = rbtDateSpecify->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{edtDateLeft, edtDateRight, cmbDateType, lblDateLeft,
                                                            lblDateRight, lblDateType})
        control->setEnabled(date);

    // A file cannot be both required and refused for the same attribute.
    const bool attr = rbtAttrSpecify->isChecked();
    lblAttrInclude->setEnabled(attr);
    lblAttrExclude->setEnabled(attr);
    const std::pair<QCheckBox*, QCheckBox*> partners[] = {{cbxAttrReadOnlyInclude, cbxAttrReadOnlyExclude},
                                                          {cbxAttrHiddenInclude, cbxAttrHiddenExclude}};
    for (const auto& [include, exclude] : partners) {
        // Example: ticking read-only under include disables read-only under exclude until it is
        // unticked again.
        include->setEnabled(attr && !exclude->isChecked());
        exclude->setEnabled(attr && !include->isChecked());
    }
}

// At least one bound stays set.
void TfrmFilter::DatePickerClick(TCheckedDateEdit* clicked)
{
    // SetChecked does not emit clicked, so re-ticking the other picker does not call back here.
    // Example: with right already unticked, the user unticks left and right is ticked again.
    if (!edtDateLeft->IsChecked() && !edtDateRight->IsChecked())
        (clicked == edtDateLeft ? edtDateRight : edtDateLeft)->SetChecked(true);
}

QComboBox* TfrmFilter::MaskTarget() const
{
    // Any value but 2 picks the included combo.
    return maskTarget_ == 2 ? cmbMaskExcluded : cmbMaskIncluded;
}

void TfrmFilter::MaskSelectClick(int target)
{
    maskTarget_ = target;
    QPushButton* button = target == 2 ? btnMaskExcludedSelect : btnMaskIncludedSelect;
    // The menu opens just below the button's left corner, and its items then fill MaskTarget.
    mnuMask->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TfrmFilter::btnDefaultClick()
{
    // Only the radios go back to any; the specific values stay for the next time a tab is switched
    // on. RefreshEnabled is called outright because radios already on any emit no toggle.
    for (QRadioButton* any : {rbtMaskAny, rbtSizeAny, rbtDateAny, rbtAttrAny})
        any->setChecked(true);
    RefreshEnabled();
}

bool TfrmFilter::Refuse(QWidget* tab, QWidget* control, const QString& message)
{
    // Shows the failing tab and focuses the control before the message, so the user lands on what
    // needs correcting.
    pgcFilter->setCurrentWidget(tab);
    control->setFocus();
    ShowInfo(message, this);
    // Always false, so each check can return its result directly.
    return false;
}

bool TfrmFilter::CheckControls()
{
    const auto text = [this](const char* id) { return texts_.GetText(QString::fromLatin1(id)); };
    if (rbtMaskSpecify->isChecked()) {
        // Only the combo of the chosen include or exclude radio is checked; the other may hold
        // anything.
        QComboBox* used = rbtMaskIncluded->isChecked() ? cmbMaskIncluded : cmbMaskExcluded;
        const QString masks = used->currentText().trimmed();
        if (masks.isEmpty())
            return Refuse(tbsMask, used, text("2633"));
        // A mask the matcher rejects would stop the search.
        try {
            // ValidateMaskList reports a bad mask by throwing EBadMask, whose offending mask is
            // placed into the message.
            ValidateMaskList(masks.toStdString());
        } catch (const EBadMask& error) {
            return Refuse(tbsMask, used, FormatText(text("2653"), {QString::fromStdString(error.Mask())}));
        }
    }
    if (rbtSizeSpecify->isChecked()) {
        const int compare = cmbSizeSpecify->currentIndex();
        // Less with a first value of 0 is refused, as no size is below 0.
        if (compare == kSizeLess && edtSizeSpecifyFirst->value() <= 0)
            return Refuse(tbsSize, edtSizeSpecifyFirst, text("2634"));
        // Between accepts equal values: 10 and 10 pass, 10 and 9 are refused.
        if (compare == kSizeBetween && edtSizeSpecifyLast->value() < edtSizeSpecifyFirst->value())
            return Refuse(tbsSize, edtSizeSpecifyLast, text("2635"));
    }
    // Days are compared only when both bounds are ticked; the same day on both sides passes, and
    // an open bound is never compared.
    if (rbtDateSpecify->isChecked() && edtDateLeft->IsChecked() && edtDateRight->IsChecked()
        && edtDateRight->Date() < edtDateLeft->Date())
        return Refuse(tbsDate, edtDateLeft, text("2636"));
    // Specific attributes need at least one of the four boxes ticked.
    if (rbtAttrSpecify->isChecked() && !cbxAttrReadOnlyInclude->isChecked() && !cbxAttrHiddenInclude->isChecked()
        && !cbxAttrReadOnlyExclude->isChecked() && !cbxAttrHiddenExclude->isChecked())
        return Refuse(tbsAttr, cbxAttrReadOnlyInclude, text("2637"));
    return true;
}

void TfrmFilter::WriteFilter()
{
    // The filter is written onto a cleared one; a tab left on any writes nothing below.
    filter_.Clear();
    if (rbtMaskSpecify->isChecked()) {
        filter_.MaskOn = true;
        if (rbtMaskIncluded->isChecked())
            filter_.IncludeMasks = cmbMaskIncluded->currentText().trimmed().toStdString();
        // Only the masks of the chosen radio are written, trimmed; the other list stays as Clear
        // leaves it.
        if (rbtMaskExcluded->isChecked())
            filter_.ExcludeMasks = cmbMaskExcluded->currentText().trimmed().toStdString();
    }
    if (rbtSizeSpecify->isChecked()) {
        filter_.SizeOn = true;
        // The combo index is stored as the comparison, and LoadFilter reads it back as an index.
        filter_.SizeCompare = static_cast<std::uint8_t>(cmbSizeSpecify->currentIndex());
        filter_.SizeFirst = edtSizeSpecifyFirst->value();
        // Both sizes are written whatever the comparison; the last one matters to CheckControls
        // only for between.
        filter_.SizeLast = edtSizeSpecifyLast->value();
    }
    if (rbtDateSpecify->isChecked()) {
        filter_.DateOn = true;
        filter_.DateKind = static_cast<std::uint8_t>(cmbDateType->currentIndex());
        // A bound is a whole day: from the first instant of the left day to the last of the right.
        if (edtDateLeft->IsChecked())
            filter_.DateFrom = edtDateLeft->DayStart();
        // An unticked bound is not written and stays as Clear leaves it.
        if (edtDateRight->IsChecked())
            filter_.DateTo = edtDateRight->DayEnd();
    }
    if (rbtAttrSpecify->isChecked()) {
        filter_.AttrOn = true;
        filter_.IncludeAttrs = Letters(cbxAttrReadOnlyInclude, cbxAttrHiddenInclude).toStdString();
        filter_.ExcludeAttrs = Letters(cbxAttrReadOnlyExclude, cbxAttrHiddenExclude).toStdString();
    }
}

void TfrmFilter::btnOKClick()
{
    if (!CheckControls())
        return;
    // Nothing is written unless every check passed, and the histories are saved only on OK.
    WriteFilter();
    SaveComboHistory(kIncludeHistory, *cmbMaskIncluded);
    SaveComboHistory(kExcludeHistory, *cmbMaskExcluded);
    accept();
}

} // namespace ts::gui
