#include "media/JpegDecoder.h"

#include "media/PictureLimits.h"

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>

namespace ts::image {
namespace {

struct TJpegErrors {
    jpeg_error_mgr Manager; // first, so that the library's pointer to it leads here
    std::jmp_buf Escape;
    bool Damaged;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Escape, 1);
}

// Warnings that leave every pixel decoded: odd metadata, junk just before the end marker.
bool HarmlessJpegWarning(const jpeg_error_mgr& manager)
{
    switch (manager.msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        return true;
    case JWRN_EXTRANEOUS_DATA:
        return manager.msg_parm.i[1] == JPEG_EOI;
    default:
        return false;
    }
}

// Replaces the printing default: a truncated or corrupt file only warns.
void JpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    ++errors->Manager.num_warnings;
    if (!HarmlessJpegWarning(errors->Manager))
        errors->Damaged = true;
}

// CMYK rows (four bytes a pixel) become RGBX in place. Adobe writes the inks inverted.
void CmykToRgbx(std::uint8_t* row, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        row[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        row[3] = 255;
    }
}

} // namespace

// Only trivially destructible locals here: an error leaves through longjmp.
bool DecodeJpeg(std::span<const char> bytes, bool fit, QImage& picture)
{
    jpeg_decompress_struct info;
    TJpegErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = JpegFail;
    errors.Manager.emit_message = JpegMessage;
    errors.Damaged = false;
    if (setjmp(errors.Escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (TooLarge(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg-turbo converts CMYK and YCCK to nothing but CMYK.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    info.scale_num = 1;
    info.scale_denom = fit ? 1 : 8;
    jpeg_start_decompress(&info);
    picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     info.out_color_space == JCS_CMYK ? QImage::Format_RGBX8888 : QImage::Format_RGB888);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(static_cast<int>(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (info.out_color_space == JCS_CMYK)
            CmykToRgbx(row, info.output_width, info.saw_Adobe_marker);
    }
    const bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete && !errors.Damaged;
}

bool IsJpegData(std::span<const char> bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

} // namespace ts::image
