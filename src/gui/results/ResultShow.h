#pragma once
// The rows of the result list: one small payload per row in a model of our own,
// so a million rows cost no widget or item object each.

#include "results/ResultSort.h"
#include "results/ResultTable.h"

#include "results/MarkerRules.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts { class TUseFileList; class TLangList; }

namespace ts::gui {

enum class TMarkRule;

// What column 4 of a row shows, decided when the row is added; it also gives the row height.
enum class TRowKind : std::uint8_t { Plain, Picture, Music };

struct TResultShow {
    std::int32_t FileIndex = 0;
    std::unique_ptr<QImage> Thumbnail;
    bool ThumbnailFailed = false; // an unreadable picture is not tried again
    bool Checked = false;         // the row's check state; Marked of the file for rows that take marks
    TRowKind Kind = TRowKind::Plain;
    QRgb TextColor = GroupColorB;
    std::int32_t PictureWidth = 0;
    std::int32_t PictureHeight = 0;
};

// Tells picture files (by the extensions the picture loader decodes) and music files with tags.
class TFileKinds {
public:
    explicit TFileKinds(std::vector<std::string> imageExtensions) : imageExtensions_(std::move(imageExtensions)) {}
    // The media module's list; none when the module is missing.
    static TFileKinds FromMediaReaders();

    bool IsPictureFile(std::string_view fileName) const;
    static bool IsMusicWithTags(const TUseFileList& list, std::int32_t index);
    TRowKind KindOf(const TUseFileList& list, std::int32_t index) const;

private:
    std::vector<std::string> imageExtensions_; // upper-cased, sorted
};

class TResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ThumbnailRole = Qt::UserRole + 1, // QImage, null when none
        PictureSizeRole,                  // QSize of the picture as read
        RowKindRole,                      // int of TRowKind
        MusicLinesRole                    // QStringList of the four detail lines, empty for other files
    };
    static constexpr int kColumnCount = kResultColumnCount;

    TResultModel(TUseFileList& fileList, const TLangList& texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetColumnTitles(const QStringList& titles);
    // Recolours every row with the new pair (a palette change).
    void SetGroupColours(const TGroupColours& colours);
    const TGroupColours& GroupColours() const { return colours_; }
    // Rows of the method in the given order, coloured by group starting with colour B.
    void Fill(int method, const std::vector<std::int32_t>& fileIndexes, const TFileKinds& kinds);
    void Clear();

    int Method() const { return method_; }
    const TUseFileList& FileList() const { return fileList_; }
    const TResultShow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The files of the rows, top to bottom.
    std::vector<std::int32_t> FileIndexes() const;
    // The column titles and the display texts of every row, as shown.
    TResultTable Table() const;
    std::int32_t GroupOf(int row) const;
    bool IsArchiveMember(int row) const;
    bool HasCheckBox(int row) const;
    bool AnyTallRow() const;

    void SetRowMark(int row, bool value);
    bool RowMarked(int row) const { return Row(row).Checked; }
    // folderIndex -1 for every row; one layout change for all.
    void SetRowsMark(TMarkRule rule, std::int32_t folderIndex);
    // Runs the marking over the rows (TResultMarkerRows) inside one layout change.
    void MarkRows(const std::function<void(TMarkerRows&)>& marking);
    // Repaints the check boxes of a run of rows after SetRowMark calls that did not.
    void RowsMarkChanged(int first, int last);

    // Sorts by the column, regroups so every group is contiguous again, recolours
    // starting with colour A. Swallows nothing: the caller decides.
    void Sort(int column, Qt::SortOrder order);

    void SetThumbnail(int row, const QImage& image, int pictureWidth, int pictureHeight);
    bool NeedsThumbnail(int row) const;

    // The full path, then the times and attributes.
    QString Hint(int row) const;
    // Widths the columns need: the longest name (of a sample of rows spread over a
    // long list) and the longest music detail line.
    int WidestName(const QFontMetrics& metrics) const;
    int WidestMusicLine(const QFontMetrics& metrics) const;
    // The width the size column's texts need.
    int WidestSize(const QFontMetrics& metrics) const;

Q_SIGNALS:
    // The user clicked a row's check box (the mark is already set).
    void rowChecked();

private:
    QString cellText(int row, int column) const;
    // The size, with the file's link count when it has other names.
    QString sizeText(int row) const;
    QStringList musicLines(std::int32_t fileIndex) const;
    void applyOrder(const std::vector<std::int32_t>& order, const std::vector<QRgb>& colours);

    TUseFileList& fileList_;
    const TLangList& texts_;
    QStringList titles_;
    TGroupColours colours_;
    int method_ = -1;
    TShownGroupNumbers groupNumbers_; // numbered in the order the rows were filled
    std::vector<TResultShow> rows_;
};

// The rows of the model as the automatic selection sees them.
class TResultMarkerRows final : public TMarkerRows {
public:
    explicit TResultMarkerRows(TResultModel& model) : model_(model) {}
    int Count() const override { return model_.rowCount(); }
    std::int32_t FileIndex(int row) const override { return model_.Row(row).FileIndex; }
    bool RowMarked(int row) const override { return model_.RowMarked(row); }
    void SetRowMark(int row, bool mark) override { model_.SetRowMark(row, mark); }

private:
    TResultModel& model_;
};

// Days since 1899-12-30, local time, in the locale's short date-time form.
QString DateTimeText(double days);

} // namespace ts::gui
