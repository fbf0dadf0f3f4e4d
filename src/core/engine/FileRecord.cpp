/*
 * Holds the parts of a file record that need code: MD5 digests as hex text and back, StandIn
 * digests, per-method group numbers and the media part (music tag and image signature). The group
 * numbers and the media part are allocated only when first set. RecordToLine writes a record as
 * one key-value line, looking its folder up by index. RecordFromLine reads such a line back,
 * interning the folder and converting the fields in order.
 */
#include "engine/FileRecord.h"

#include "engine/FolderTable.h"
#include "engine/KeyValueText.h"
#include "shell/Diverse.h"

#include <algorithm>

namespace ts {

namespace {

// Upper-case hex, high digit first, two per byte: 16 bytes give 32 characters.
std::string HexText(const std::array<std::uint8_t, 16>& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(33);
    for (const std::uint8_t byte : bytes) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

} // namespace

// Each number goes in low byte first: low = 0x0102 puts 0x02 and 0x01 in bytes 0 and 1; high fills
// bytes 8 to 15 the same way.
TMd5Digest TMd5Digest::StandIn(std::uint64_t low, std::uint64_t high)
{
    TMd5Digest digest;
    for (int i = 0; i < 8; ++i) {
        digest.bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(low >> (8 * i));
        digest.bytes_[static_cast<std::size_t>(i) + 8] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    digest.kind_ = TKind::StandIn;
    return digest;
}

std::string TMd5Digest::Text() const
{
    // StandIn and empty digests give no text, so RecordToLine writes an empty Main_MD5 for them.
    return kind_ == TKind::Md5 ? HexText(bytes_) : std::string();
}

std::string TMd5Digest::KeyText() const
{
    // "~" sorts after every hex digit and keeps a stand-in apart from an MD5 of the same bytes.
    switch (kind_) {
    case TKind::Md5:
        return HexText(bytes_);
    case TKind::StandIn:
        return "~" + HexText(bytes_);
    // An empty digest gives an empty key.
    default:
        return {};
    }
}

std::optional<TMd5Digest> TMd5Digest::FromText(std::string_view text)
{
    // Digits of either case are accepted; any other length or character gives nothing.
    if (text.size() != 32)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        // Two digits fill one byte, high first: "A0" gives 10 * 16 + 0 = 160.
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] * 16 + digit);
    }
    return TMd5Digest(bytes);
}

void TUseFileViewed::SetGroup(int method, std::int32_t group)
{
    // The table is made only for the first real group, so a record never grouped carries none; -1
    // means no group, and methods count from 1.
    if (!groups_) {
        if (group == -1)
            return;
        groups_ = std::make_unique<std::array<std::int32_t, kLastMethod>>();
        groups_->fill(-1);
    }
    (*groups_)[method - 1] = group;
}

bool TUseFileViewed::AnyGroup() const
{
    // No table means no group for any method.
    return groups_ && std::any_of(groups_->begin(), groups_->end(), [](std::int32_t g) { return g != -1; });
}

const TMusicTag& TUseFileProperty::MusicTag() const
{
    // Records without media share this empty tag, so reading never allocates.
    static const TMusicTag empty;
    return media_ ? media_->Tag : empty;
}

TUseFileProperty::TMedia& TUseFileProperty::EditMedia()
{
    // Created on the first edit; MusicTag and Image then read from it.
    if (!media_)
        media_ = std::make_unique<TMedia>();
    return *media_;
}

TMusicTag& TUseFileProperty::EditMusicTag()
{
    return EditMedia().Tag;
}

TDataImage& TUseFileProperty::EditImage()
{
    TMedia& media = EditMedia();
    if (!media.Image)
        media.Image = std::make_unique<TDataImage>();
    return *media.Image;
}

void TUseFileProperty::SetImage(std::unique_ptr<TDataImage> image)
{
    // Storing null on a record without media would only allocate an empty media part, so it is
    // skipped.
    if (image || media_)
        EditMedia().Image = std::move(image);
}

void TUseFileProperty::SetReadError()
{
    // Clearing Code, MD5 and WhatRead_Code makes ContentComparable false, so a file that failed to
    // read never matches another by content.
    Item.ReadError = true;
    Item.Code = -1;
    Item.MD5 = TMd5Digest();
    WhatRead_Code = false;
}

namespace {

// 161 keys with their numbers take under 3 000 characters.
constexpr std::size_t kMaxSignatureText = 8192;

const char* FlagText(bool value)
{
    return value ? "-1" : "0";
}

// A number (0 false, anything else true) or True/False in any letter case.
bool ParseFlag(std::string_view text, bool& value)
{
    long long number = 0;
    // A number is tried first, so "-1" reads true and "0" false; on failure the value is left as
    // it was.
    if (ParseInt64Value(text, number)) {
        value = number != 0;
        return true;
    }
    const std::string upper = AsciiUpper(TrimBlanks(text));
    if (upper == "TRUE" || upper == "FALSE") {
        value = upper == "TRUE";
        return true;
    }
    return false;
}

class TLineReader {
public:
    TLineReader(std::string_view line, bool escaped) : line_(line), escaped_(escaped) {}

    std::string Text(std::string_view key) const
    {
        const std::string raw = ReadKeyValue(line_, key);
        // Values are unescaped only for lines written with escaping, matching RecordToLine.
        return escaped_ ? UnescapeValue(raw) : raw;
    }
    bool Int64(std::string_view key, std::int64_t& value) const
    {
        long long number = 0;
        if (!ParseInt64Value(ReadKeyValue(line_, key), number))
            return false;
        value = number;
        return true;
    }
    bool Float(std::string_view key, double& value) const { return ParseFloatValue(ReadKeyValue(line_, key), value); }
    bool Flag(std::string_view key, bool& value) const { return ParseFlag(ReadKeyValue(line_, key), value); }

private:
    std::string_view line_;
    bool escaped_;
};

} // namespace

std::string RecordToLine(const TUseFileProperty& record, const FolderTable& folders, bool escaped,
                         const std::string* archiveIndexes)
{
    const auto text = [escaped](std::string_view value) { return escaped ? EscapeValue(value) : std::string(value); };
    const TFileItem& item = record.Item;
    const TMusicTag& tag = record.MusicTag();
    std::string line;
    line.reserve(256);
    // Keys are written in this fixed order; the folder text comes from the table by the item's
    // index.
    AppendKeyValue(line, "Main_Path", text(folders.Text(item.PathIndex)));
    AppendKeyValue(line, "Main_FileName", text(item.FileName));
    AppendKeyValue(line, "Main_Size", std::to_string(item.Size));
    AppendKeyValue(line, "Main_Code", std::to_string(item.Code));
    AppendKeyValue(line, "Main_MD5", item.MD5.Text());
    AppendKeyValue(line, "Mp3_SongName", text(tag.SongName));
    AppendKeyValue(line, "Mp3_Artist", text(tag.Artist));
    AppendKeyValue(line, "Mp3_Album", text(tag.Album));
    AppendKeyValue(line, "Mp3_Duration", FormatFloatValue(tag.Duration));
    AppendKeyValue(line, "Mp3_BitRate", FormatFloatValue(tag.BitRate));
    AppendKeyValue(line, "WhatRead_Code", FlagText(record.WhatRead_Code));
    AppendKeyValue(line, "WhatRead_Mp3", FlagText(record.WhatRead_Mp3));
    // DataImage and TempArchiveIndexs appear only when there is an image or indexes were given, so
    // readers must test for them.
    if (const TDataImage* image = record.Image())
        AppendKeyValue(line, "DataImage", image->ToText());
    if (archiveIndexes)
        AppendKeyValue(line, "TempArchiveIndexs", *archiveIndexes);
    return line;
}

TUseFileProperty RecordFromLine(std::string_view line, FolderTable& folders, bool escaped, std::string* archiveIndexes)
{
    const TLineReader reader(line, escaped);
    TUseFileProperty record;
    TFileItem& item = record.Item;
    // Interning gives every record of one folder the same index.
    item.PathIndex = folders.Intern(reader.Text("Main_Path"));
    item.FileName = reader.Text("Main_FileName");

    // Reading stops at the first value that does not convert; the record keeps what it has.
    std::int64_t code = 0;
    if (!reader.Int64("Main_Size", item.Size) || !reader.Int64("Main_Code", code))
        return record;
    // Only the low 32 bits are kept: 4294967295 becomes -1.
    item.Code = static_cast<std::int32_t>(static_cast<std::uint32_t>(code));

    const std::string md5 = reader.Text("Main_MD5");
    const std::optional<TMd5Digest> digest = TMd5Digest::FromText(md5);
    if (digest)
        item.MD5 = *digest;

    TMusicTag tag;
    tag.SongName = reader.Text("Mp3_SongName");
    tag.Artist = reader.Text("Mp3_Artist");
    tag.Album = reader.Text("Mp3_Album");
    // The tag is stored even when a number fails to convert, but only when some field is set, so a
    // record with no tag data gets no media part.
    const bool tagConverted = reader.Float("Mp3_Duration", tag.Duration) && reader.Float("Mp3_BitRate", tag.BitRate);
    if (!tag.SongName.empty() || !tag.Artist.empty() || !tag.Album.empty() || tag.Duration != 0 || tag.BitRate != 0)
        record.EditMusicTag() = tag;
    bool readCode = false, readMp3 = false;
    // Flags are read only after both numbers converted; otherwise WhatRead_Code stays as
    // constructed.
    if (!tagConverted || !reader.Flag("WhatRead_Code", readCode))
        return record;
    record.WhatRead_Code = readCode;
    if (!reader.Flag("WhatRead_Mp3", readMp3))
        return record;
    record.WhatRead_Mp3 = readMp3;

    // A digest text we cannot hold proves nothing about the content.
    if (!digest && !md5.empty())
        record.WhatRead_Code = false;

    if (HasKey(line, "DataImage")) {
        // A text longer than any signature is no signature; looking up its 161 keys would only cost time.
        const std::string signature = ReadKeyValue(line, "DataImage");
        if (signature.size() <= kMaxSignatureText)
            record.EditImage() = TDataImage::FromText(signature);
    }
    // Without the key the caller's text is left as it was.
    if (archiveIndexes && HasKey(line, "TempArchiveIndexs"))
        *archiveIndexes = ReadKeyValue(line, "TempArchiveIndexs");
    return record;
}

} // namespace ts
