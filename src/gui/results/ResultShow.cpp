/*
 * Backs the result list with a flat table model whose rows are small TResultShow records that
 * point into the shared file list by index. Fill builds the rows for one search method, picks each
 * row's kind through TFileKinds and colours the groups alternately. Sort reorders the rows, pulls
 * each group back together and recolours them. A mark lives in the row and, for rows that take
 * marks, also in the file list. Marks change one at a time through SetRowMark, or in bulk inside
 * MarkRows, whose single layout change repaints them all. Thumbnails arrive later through
 * SetThumbnail, at most one per picture row.
 */
#include "results/ResultShow.h"

#include "results/ResultsPage.h"

#include "results/GroupSummary.h"

#include "engine/MediaReaders.h"
#include "engine/SearchMethods.h"
#include "engine/UsePropertyFile.h"
#include "shell/Language.h"
#include "widgets/SizeText.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QScopeGuard>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace ts::gui {

namespace {

// Uses the view's explicit length, so the bytes need not end in a zero byte.
QString Text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// One decimal and no leading zero below 1, as ".5" or "215.3".
QString OneDecimal(double value)
{
    QString text = QLocale().toString(value, 'f', 1);
    // For 0.5 in an English locale the text is "0.5", which starts with "0.", so its leading zero
    // is cut to give ".5". For 215.26 the text is "215.3", which does not match and is kept.
    const QString zero = QLocale().zeroDigit() + QLocale().decimalPoint();
    if (text.startsWith(zero))
        text.remove(0, QLocale().zeroDigit().size());
    return text;
}

QString GeneralNumber(double value)
{
    // QString::number always writes '.', so it is swapped for the locale's separator. 'g' with 15
    // significant digits drops trailing zeros: 128 prints as "128".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

QString DateTimeText(double days)
{
    // The whole part counts days from the base date and the fraction is the time of day. For 2.25,
    // 0.25 × 86,400,000 ms is 21,600,000 ms, so the result is two days after the base at 06:00.
    // floor keeps the fraction non-negative before the base date: -0.25 gives the day before at
    // 18:00.
    const auto whole = static_cast<qint64>(std::floor(days));
    const auto msecs = static_cast<qint64>(std::llround((days - static_cast<double>(whole)) * 86400000.0));
    // Rounding a fraction just under 1 can reach 86,400,000 ms. The clamp holds it at
    // 23:59:59.999, so addMSecs does not wrap to midnight of the same date.
    const QDateTime time(QDate(1899, 12, 30).addDays(whole), QTime(0, 0).addMSecs(static_cast<int>(std::min<qint64>(msecs, 86399999))));
    return QLocale().toString(time, QLocale::ShortFormat);
}

// --- TFileKinds

TFileKinds TFileKinds::FromMediaReaders()
{
    // If asking for the list throws EMediaUnavailable, the empty list makes IsPictureFile false
    // for every name, so no row becomes a picture row.
    try {
        return TFileKinds(MediaReaders().ImageExtensions());
    } catch (const EMediaUnavailable&) {
        return TFileKinds({});
    }
}

bool TFileKinds::IsPictureFile(std::string_view fileName) const
{
    const std::string extension = UpperExtension(fileName);
    // binary_search relies on the list being upper-cased and sorted. A name without an extension
    // is never a picture.
    return !extension.empty() && std::binary_search(imageExtensions_.begin(), imageExtensions_.end(), extension);
}

bool TFileKinds::IsMusicWithTags(const TUseFileList& list, std::int32_t index)
{
    const TUseFileProperty& file = list[index];
    // The tag is read only for names that pass IsMusicFileName. A tag with neither a song name nor
    // an artist leaves the file plain.
    if (!IsMusicFileName(file.Item.FileName.View()))
        return false;
    const TMusicTag& tag = file.MusicTag();
    return !tag.SongName.empty() || !tag.Artist.empty();
}

TRowKind TFileKinds::KindOf(const TUseFileList& list, std::int32_t index) const
{
    const TUseFileProperty& file = list[index];
    // The checks run in order. A removed file is always plain, an archive member is never a
    // picture, and any file that is not a picture is then tested for music tags.
    if (file.Removed)
        return TRowKind::Plain;
    if (!file.IsArchiveMember(index) && IsPictureFile(file.Item.FileName.View()))
        return TRowKind::Picture;
    return IsMusicWithTags(list, index) ? TRowKind::Music : TRowKind::Plain;
}

// --- TResultModel

TResultModel::TResultModel(TUseFileList& fileList, const TLangList& texts, QObject* parent)
    : QAbstractTableModel(parent), fileList_(fileList), texts_(texts)
{
}

int TResultModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: only the invisible root has rows, so views never expand a row
    // into children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

std::int32_t TResultModel::GroupOf(int row) const
{
    // The group is taken for the method the rows were last filled with.
    return fileList_[Row(row).FileIndex].Viewed.GroupOf(method_);
}

bool TResultModel::IsArchiveMember(int row) const
{
    const std::int32_t index = Row(row).FileIndex;
    return fileList_[index].IsArchiveMember(index);
}

bool TResultModel::HasCheckBox(int row) const
{
    // An archive takes marks like any file, so it shows them; its members take none.
    const std::int32_t index = Row(row).FileIndex;
    const TUseFileProperty& file = fileList_[index];
    return !file.IsArchiveMember(index) && !file.Removed;
}

bool TResultModel::AnyTallRow() const
{
    // True as soon as one row is a picture row or a music row.
    return std::any_of(rows_.begin(), rows_.end(), [](const TResultShow& row) { return row.Kind != TRowKind::Plain; });
}

QString TResultModel::cellText(int row, int column) const
{
    // The size column is formatted here with the language texts. Every other column comes from
    // ResultCellText, which receives the group numbers made at Fill.
    if (column == 2)
        return SizeText(texts_, fileList_[Row(row).FileIndex].Item.Size);
    return QString::fromStdString(ResultCellText(fileList_, method_, groupNumbers_, Row(row).FileIndex, column));
}

QString TResultModel::sizeText(int row) const
{
    const std::int32_t index = Row(row).FileIndex;
    const TUseFileProperty& file = fileList_[index];
    const QString size = cellText(row, 2);
    // Nothing to free here: another member of its group holds the same data.
    if (method_ == smContent && fileList_.SharedData.Shared(index))
        return FormatText(texts_.GetText(QStringLiteral("20820")), {size});
    if (!HasOtherNames(file))
        return size;
    return FormatText(texts_.GetText(QStringLiteral("20217")), {size, QString::number(file.Stamp.Links)});
}

std::vector<std::int32_t> TResultModel::FileIndexes() const
{
    std::vector<std::int32_t> indexes;
    indexes.reserve(rows_.size());
    for (const TResultShow& row : rows_)
        indexes.push_back(row.FileIndex);
    return indexes;
}

TResultTable TResultModel::Table() const
{
    TResultTable table;
    for (int column = 0; column < kColumnCount; ++column)
        table.Captions.push_back(column < titles_.size() ? titles_[column].toStdString() : std::string());
    table.Rows.reserve(rows_.size());
    // Every cell comes from cellText. The size column here therefore holds the plain size, without
    // the link or shared-data note the view shows.
    for (int row = 0; row < rowCount(); ++row) {
        std::vector<std::string>& cells = table.Rows.emplace_back();
        for (int column = 0; column < kColumnCount; ++column)
            cells.push_back(cellText(row, column).toStdString());
    }
    return table;
}

QString TResultModel::Hint(int row) const
{
    const TUseFileProperty& file = fileList_[Row(row).FileIndex];
    QStringList attributes;
    if (file.ReadOnly)
        attributes << texts_.GetText(QStringLiteral("2630"));
    if (file.Hidden)
        attributes << texts_.GetText(QStringLiteral("2631"));
    // Read-only and hidden are joined with commas. When neither is set, a single language text
    // takes their place.
    const QString attributeText = attributes.isEmpty() ? texts_.GetText(QStringLiteral("2638")) : attributes.join(QLatin1Char(','));
    // Five lines: the full path, then the created, modified and accessed times each after its
    // label, then the attributes.
    return QStringList{Text(ResultFolderText(fileList_, Row(row).FileIndex)) + Text(file.Item.FileName.View()),
                       texts_.GetText(QStringLiteral("2639")) + QLatin1Char(' ') + DateTimeText(file.Created),
                       texts_.GetText(QStringLiteral("2640")) + QLatin1Char(' ') + DateTimeText(file.Modified),
                       texts_.GetText(QStringLiteral("2641")) + QLatin1Char(' ') + DateTimeText(file.Accessed),
                       texts_.GetText(QStringLiteral("2642")) + QLatin1Char(' ') + attributeText}
        .join(QLatin1Char('\n'));
}

int TResultModel::WidestName(const QFontMetrics& metrics) const
{
    constexpr std::size_t kSample = 2000;
    // Integer division keeps every row when the list has fewer than 4000 rows. With 10,000 rows
    // the step is 5, so 2000 names are measured.
    const std::size_t step = std::max<std::size_t>(1, rows_.size() / kSample);
    int widest = 0;
    for (std::size_t row = 0; row < rows_.size(); row += step)
        widest = std::max(widest, metrics.horizontalAdvance(Text(fileList_[rows_[row].FileIndex].Item.FileName.View())));
    return widest;
}

int TResultModel::WidestSize(const QFontMetrics& metrics) const
{
    // The largest size has the longest text, unless a file with other names or shared
    // data adds its note.
    std::int64_t largest = 0;
    int widest = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const TUseFileProperty& file = fileList_[rows_[row].FileIndex];
        largest = std::max(largest, file.Item.Size);
        // A noted row is measured with its full text, because the note can make it wider than any
        // plain size.
        if (HasOtherNames(file) || fileList_.SharedData.Shared(rows_[row].FileIndex))
            widest = std::max(widest, metrics.horizontalAdvance(sizeText(static_cast<int>(row))));
    }
    // The plain text of the largest size wins when it is wider than every noted text.
    return std::max(widest, metrics.horizontalAdvance(SizeText(texts_, largest)));
}

int TResultModel::WidestMusicLine(const QFontMetrics& metrics) const
{
    int widest = 0;
    for (const TResultShow& row : rows_)
        if (row.Kind == TRowKind::Music)
            for (const QString& line : musicLines(row.FileIndex))
                widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QStringList TResultModel::musicLines(std::int32_t fileIndex) const
{
    // Returns no lines when the tag has neither a song name nor an artist. Otherwise it returns
    // four lines: song, artist, duration with one decimal, and bit rate.
    if (!TFileKinds::IsMusicWithTags(fileList_, fileIndex))
        return {};
    const TMusicTag& tag = fileList_[fileIndex].MusicTag();
    return {Text(tag.SongName), Text(tag.Artist),
            FormatText(texts_.GetText(QStringLiteral("21001")), {OneDecimal(tag.Duration)}),
            FormatText(texts_.GetText(QStringLiteral("21002")), {GeneralNumber(tag.BitRate)})};
}

QVariant TResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const TResultShow& show = Row(row);
    const TUseFileProperty& file = fileList_[show.FileIndex];
    switch (role) {
    case Qt::DisplayRole:
        // Column 2 shows the size with its note. The last column has no display text, and every
        // other column takes cellText.
        if (index.column() == 2)
            return sizeText(row);
        return index.column() < kColumnCount - 1 ? QVariant(cellText(row, index.column())) : QVariant();
    case Qt::ForegroundRole:
        // A removed file's name is greyed; its other cells keep the group colour.
        if (index.column() == 0 && file.Removed)
            return QColor(Qt::gray);
        return QColor(show.TextColor);
    case Qt::FontRole:
        // A chosen file is bold in every column.
        if (file.Chosen) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::CheckStateRole:
        // Only column 0 of a row that takes marks reports a check state. Other cells return no
        // value and so show no check box.
        if (index.column() == 0 && HasCheckBox(row))
            return show.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return index.column() == 1 ? QVariant(Hint(row)) : QVariant();
    case ThumbnailRole:
        // A row with no thumbnail yet, or with a failed one, gives a null image.
        return show.Thumbnail ? *show.Thumbnail : QImage();
    case PictureSizeRole:
        // Stays zero by zero until a thumbnail arrives.
        return QSize(show.PictureWidth, show.PictureHeight);
    case RowKindRole:
        return static_cast<int>(show.Kind);
    case MusicLinesRole:
        return musicLines(show.FileIndex);
    default:
        return {};
    }
}

bool TResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only check-box changes on rows that take marks are accepted. Everything else is refused with
    // false.
    if (role != Qt::CheckStateRole || index.column() != 0 || !HasCheckBox(index.row()))
        return false;
    SetRowMark(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    Q_EMIT rowChecked();
    return true;
}

Qt::ItemFlags TResultModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The checkable flag follows the same HasCheckBox test as data and setData, so the three
    // always agree.
    if (index.isValid() && index.column() == 0 && HasCheckBox(index.row()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a title fall back to the base class header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TResultModel::SetColumnTitles(const QStringList& titles)
{
    titles_ = titles;
    // The whole horizontal range is announced as changed, so the view reloads every title.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TResultModel::SetGroupColours(const TGroupColours& colours)
{
    if (colours == colours_)
        return;
    for (TResultShow& row : rows_)
        row.TextColor = row.TextColor == colours_.A ? colours.A : colours.B;
    colours_ = colours;
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

void TResultModel::Fill(int method, const std::vector<std::int32_t>& fileIndexes, const TFileKinds& kinds)
{
    // The reset brackets the whole rebuild, so views drop every old row and index, thumbnails
    // included.
    beginResetModel();
    method_ = method;
    groupNumbers_ = TShownGroupNumbers(fileList_, method, fileIndexes);
    rows_.clear();
    rows_.resize(fileIndexes.size());
    std::vector<std::int32_t> groups(fileIndexes.size());
    for (std::size_t i = 0; i < fileIndexes.size(); ++i)
        groups[i] = fileList_[fileIndexes[i]].Viewed.GroupOf(method);
    // The group of each row, in list order, decides the colour AlternateColours gives that row.
    const std::vector<QRgb> colours = AlternateColours(groups, TFirstColour::B, colours_);
    for (std::size_t i = 0; i < fileIndexes.size(); ++i) {
        TResultShow& row = rows_[i];
        row.FileIndex = fileIndexes[i];
        row.TextColor = colours[i];
        row.Kind = kinds.KindOf(fileList_, row.FileIndex);
        // The row's check state starts from the file's Marked flag.
        row.Checked = fileList_[row.FileIndex].Marked;
    }
    endResetModel();
}

void TResultModel::Clear()
{
    beginResetModel();
    rows_.clear();
    // shrink_to_fit also gives back the memory of a large former list.
    rows_.shrink_to_fit();
    method_ = -1;
    groupNumbers_ = TShownGroupNumbers();
    endResetModel();
}

void TResultModel::SetRowMark(int row, bool value)
{
    // The row keeps the mark in any case. No signal is sent here, so a caller repaints through
    // RowsMarkChanged or does its marking inside MarkRows.
    TResultShow& show = rows_[static_cast<std::size_t>(row)];
    show.Checked = value;
    TUseFileProperty& file = fileList_[show.FileIndex];
    // Archive members and removed files cannot take a mark; only the row shows it.
    if (!file.IsArchiveMember(show.FileIndex) && !file.Removed)
        file.Marked = value;
}

void TResultModel::RowsMarkChanged(int first, int last)
{
    // An empty run, with first above last, sends nothing. Only column 0 is reported, since only
    // that column shows the box.
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
}

void TResultModel::SetRowsMark(TMarkRule rule, std::int32_t folderIndex)
{
    MarkRows([&](TMarkerRows& rows) {
        for (int row = 0; row < rows.Count(); ++row) {
            // When a folder is given, rows of files in other folders are skipped.
            if (folderIndex != -1 && fileList_[rows.FileIndex(row)].Item.PathIndex != folderIndex)
                continue;
            // Mark sets the mark, Unmark clears it, and any other rule flips the row's current
            // mark.
            const bool value = rule == TMarkRule::Mark ? true : rule == TMarkRule::Unmark ? false : !rows.RowMarked(row);
            rows.SetRowMark(row, value);
        }
    });
}

void TResultModel::MarkRows(const std::function<void(TMarkerRows&)>& marking)
{
    // A layout change repaints the view at once; a dataChanged over a million rows of
    // unequal heights would make the tree measure rows over and over.
    Q_EMIT layoutAboutToBeChanged();
    // The guard sends layoutChanged when the scope ends, even if the marking throws, so the two
    // layout signals always come as a pair.
    const auto changed = qScopeGuard([this] { Q_EMIT layoutChanged(); });
    TResultMarkerRows rows(*this);
    marking(rows);
}

bool TResultModel::NeedsThumbnail(int row) const
{
    const TResultShow& show = Row(row);
    // Only a picture row with neither a thumbnail nor a failed attempt asks for one.
    return show.Kind == TRowKind::Picture && !show.Thumbnail && !show.ThumbnailFailed;
}

void TResultModel::SetThumbnail(int row, const QImage& image, int pictureWidth, int pictureHeight)
{
    TResultShow& show = rows_[static_cast<std::size_t>(row)];
    // The first answer for a row stands: a later thumbnail or a later failure is ignored.
    if (show.Thumbnail || show.ThumbnailFailed)
        return;
    if (image.isNull()) {
        // A null image marks the row as failed, so NeedsThumbnail drops it, and nothing is
        // repainted.
        show.ThumbnailFailed = true;
        return;
    }
    show.Thumbnail = std::make_unique<QImage>(image);
    show.PictureWidth = pictureWidth;
    show.PictureHeight = pictureHeight;
    // Only the last-column cell is reported as changed.
    const QModelIndex cell = index(row, kColumnCount - 1);
    Q_EMIT dataChanged(cell, cell, {ThumbnailRole});
}

void TResultModel::Sort(int column, Qt::SortOrder order)
{
    // Each branch builds one key per current row. StableOrderByKey returns the new order, where
    // sorted[p] is the current row that moves to position p.
    const auto n = static_cast<std::int32_t>(rows_.size());
    const bool descending = order == Qt::DescendingOrder;
    std::vector<std::int32_t> sorted;
    if (column == 0 || column == 1) {
        // Case-folded once, so the sort compares plain texts.
        std::vector<QString> keys(rows_.size());
        for (std::int32_t row = 0; row < n; ++row)
            keys[static_cast<std::size_t>(row)] = cellText(row, column).toCaseFolded();
        sorted = StableOrderByKey(std::move(keys), descending);
    } else if (column == 2) {
        std::vector<std::int64_t> keys(rows_.size());
        for (std::int32_t row = 0; row < n; ++row)
            keys[static_cast<std::size_t>(row)] = fileList_[Row(row).FileIndex].Item.Size;
        sorted = StableOrderByKey(std::move(keys), descending);
    } else if (column == 3) {
        std::vector<std::int32_t> keys(rows_.size());
        for (std::int32_t row = 0; row < n; ++row)
            keys[static_cast<std::size_t>(row)] = GroupOf(row);
        sorted = StableOrderByKey(std::move(keys), descending);
    } else {
        sorted = StableOrderByKey(std::vector<char>(rows_.size()), descending); // every row equal
    }

    // The groups are listed in sorted order, so RegroupOrder can bring each group's rows back
    // together.
    std::vector<std::int32_t> groups(sorted.size());
    for (std::size_t p = 0; p < sorted.size(); ++p)
        groups[p] = GroupOf(sorted[p]);
    const std::vector<std::int32_t> regrouped = RegroupOrder(groups);
    std::vector<std::int32_t> finalOrder(sorted.size());
    std::vector<std::int32_t> finalGroups(sorted.size());
    // The two orders compose. With sorted = [4, 0, 7] and regrouped = [0, 2, 1], position 1 takes
    // sorted[2], which gives finalOrder = [4, 7, 0].
    for (std::size_t p = 0; p < sorted.size(); ++p) {
        finalOrder[p] = sorted[static_cast<std::size_t>(regrouped[p])];
        finalGroups[p] = groups[static_cast<std::size_t>(regrouped[p])];
    }
    // Colours restart from A over the new order, so neighbouring groups stay apart in colour after
    // the move.
    applyOrder(finalOrder, AlternateColours(finalGroups, TFirstColour::A, colours_));
}

void TResultModel::applyOrder(const std::vector<std::int32_t>& order, const std::vector<QRgb>& colours)
{
    // newRowOf is the inverse of order, mapping each old row to its new position. For order = [2,
    // 0, 1], newRowOf becomes [1, 2, 0].
    std::vector<int> newRowOf(order.size());
    std::vector<TResultShow> reordered(order.size());
    // The announcement must come before the rows move, so that views still hold their persistent
    // indexes against the old rows.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (std::size_t p = 0; p < order.size(); ++p) {
        // Rows are moved, so each thumbnail travels with its row and the image is not copied.
        reordered[p] = std::move(rows_[static_cast<std::size_t>(order[p])]);
        reordered[p].TextColor = colours[p];
        newRowOf[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
    }
    rows_ = std::move(reordered);
    // Selection and current row follow their file.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newRowOf[static_cast<std::size_t>(old.row())], old.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ts::gui
