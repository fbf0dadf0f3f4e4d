/*
 * Keeps the extension groups, each a mask list, and a display name for the first eight. Load reads
 * the stored masks or falls back to eight default groups. Save writes only the masks and their
 * count. Names are filled in from the language texts each time Item is called.
 */
#include "filter/FileGroupExt.h"

#include "shell/Language.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ts {

namespace {

const QString kCountValue = QStringLiteral("group-ext-count");

QString ItemValue(int index)
{
    return QStringLiteral("group-ext-item-%1-ext").arg(index);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Written in upper case, but Add lower-cases every mask list.
const char* const kMusicMaskList =
    "*.CDA;*.MID;*.MIDI;*.RMI;*.KAR;*.MIZ;*.MOD;*.MDZ;*.NST;*.STM;*.STZ;*.S3M;*.S3Z;*.IT;*.ITZ;*.XM;*.XMZ;"
    "*.MTM;*.ULT;*.669;*.FAR;*.AMF;*.OKT;*.PTM;*.MP3;*.MP2;*.MP1;*.AAC;*.APL;*.VLB;*.M4A;*.M4B;*.OGG;*.OPUS;*.FLAC;*.AIF;"
    "*.AU;*.AVR;*.CAF;*.HTK;*.IFF;*.MAT;*.PAF;*.PVF;*.RAW;*.SD2;*.SDS;*.SF;*.VOC;*.W64;*.WAV;*.XI;*.WMA;"
    "*.ASX;*.WAX;*.WMX;*.WVX;*.WPL;*.B4S;*.MMF";

// Strips one leading dot, lower-cases and sorts, keeping duplicates. For example, {".PNG", "jpg"}
// gives "*.jpg;*.png".
std::string ImageMaskList(const std::vector<std::string>& extensions)
{
    std::vector<std::string> lowered;
    for (const std::string& extension : extensions)
        lowered.push_back(Lower(extension.starts_with('.') ? extension.substr(1) : extension));
    std::sort(lowered.begin(), lowered.end());
    std::string list;
    for (const std::string& extension : lowered) {
        if (!list.empty())
            list += ';';
        list += "*." + extension;
    }
    return list;
}

TListFileGroupExt::TListFileGroupExt(const TLangList& texts, TImageExtensions imageExtensions)
    : texts_(texts), imageExtensions_(std::move(imageExtensions))
{
}

TFileGroupExtItem& TListFileGroupExt::Item(int index)
{
    // at() throws std::out_of_range on a bad index. Indices 0-5 take texts 2645-2650, and 6 and 7
    // take text 2651 with " 1" or " 2" appended. Later groups keep the empty name from Add.
    TFileGroupExtItem& item = items_.at(static_cast<std::size_t>(index));
    if (index <= 5)
        item.GroupName = texts_.GetText(QString::number(2645 + index));
    else if (index <= 7)
        item.GroupName = texts_.GetText(QStringLiteral("2651")) + QStringLiteral(" %1").arg(index - 5);
    return item;
}

void TListFileGroupExt::Add(const QString& masks)
{
    // The group name is left empty, and Item supplies it for the first eight groups.
    items_.push_back({QString(), masks.toLower()});
}

void TListFileGroupExt::Load()
{
    const int count = ReadIntegerValue(kCountValue, 0);
    // A missing or non-positive count gives the defaults. A positive count is read as stored.
    if (count <= 0) {
        LoadDefaults();
        return;
    }
    items_.clear();
    for (int i = 0; i < count; ++i)
        Add(ReadStringValue(ItemValue(i), QString()));
}

void TListFileGroupExt::LoadDefaults()
{
    items_.clear();
    Add(QString::fromLatin1(kMusicMaskList));
    // The image extensions are taken at the time of loading, not at construction.
    Add(QString::fromStdString(ImageMaskList(imageExtensions_())));
    Add(QStringLiteral("*.3G2;*.3GP;*.AMC;*.AMR;*.ASF;*.AVI;*.BWF;*.CDDA;*.CEL;*.DIF;*.DV;*.FLC;*.FLI;*.FLV;*.GSM;"
                       "*.M15;*.M1A;*.M1V;*.M2A;*.M3U;*.M4A;*.M4B;*.M4P;*.M75;*.MOV;*.MP2;*.MP2V;*.MP4;*.MPA;"
                       "*.MPE;*.MPEG;*.MPG;*.MPV;*.MPV2;*.PICS;*.QCP;*.QT;*.QTPF;*.SD2;*.SDV;*.SFIL;*.SMI;*.SMIL;"
                       "*.SML;*.SWA;*.SWF;*.ULW;*.VFW;*.VOB;*.WMV;*.DIVX"));
    Add(QStringLiteral("*.html;*.htm;*.doc;*.txt;*.rtf;*.dot;*.csv;*.tab;*.asc;*.pdf;*.ppt;*.pps;*.xls;*.xml"));
    Add(QStringLiteral("*.exe;*.bat;*.dll;*.pl;*.com;*.ocx;*.AppImage;*.deb;*.rpm;*.sh;*.flatpakref"));
    Add(QStringLiteral("*.---;*.$$$;*.??~;*.~*;*.OLD;*.TMP*;*~.*;CHKDSK.CHK;FILE*.CHK;TEMP*"));
    // The two blank groups make eight in all, which are the indices 6 and 7 that Item names.
    Add(QString());
    Add(QString());
}

void TListFileGroupExt::Save() const
{
    // Items beyond the new count stay in the settings, but Load never reads them.
    WriteIntegerValue(kCountValue, Count());
    for (int i = 0; i < Count(); ++i)
        WriteStringValue(ItemValue(i), items_[static_cast<std::size_t>(i)].GroupMasks);
}

} // namespace ts
