// libjpeg decodes a cut or broken scan by filling it in and warning: the data ended (it inserted an
// end marker), a marker came inside the entropy-coded data (a scan cut and then closed), or it had
// to resynchronise. Any such warning refuses the image.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

namespace {

struct JPEGErrors {
    jpeg_error_mgr manager{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool broken = false;
};

JPEGErrors& errorsOf(j_common_ptr info) { return *reinterpret_cast<JPEGErrors*>(info->err); }

[[noreturn]] void stopDecoding(j_common_ptr info) { std::longjmp(errorsOf(info).jump, 1); }

// Warnings of bytes between segments and of unusual headers leave the pixels whole.
void noteMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && code != JWRN_EXTRANEOUS_DATA && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM)
        errorsOf(info).broken = true;
}

void limitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maximumJPEGScans)
        stopDecoding(info);
}

int orientationOf(j_decompress_ptr info)
{
    for (auto* marker = info->marker_list; marker; marker = marker->next) {
        const std::string_view data(reinterpret_cast<const char*>(marker->data), marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && data.starts_with(std::string_view("Exif\0\0", 6)))
            return exifOrientation(data.substr(6));
    }
    return 1;
}

// The smallest of libjpeg's reductions (eighths) that keeps the longer side at least `side`.
void reduceToward(j_decompress_ptr info, int side)
{
    const auto longest = std::max(info->image_width, info->image_height);
    if (side <= 0 || JDIMENSION(side) >= longest)
        return;
    info->scale_denom = 8;
    info->scale_num = 1;
    while (info->scale_num < 8 && (longest * info->scale_num + 7) / 8 < JDIMENSION(side))
        ++info->scale_num;
}

// Adobe's CMYK is stored inverted: each channel is already 255 less the ink.
void cmykToRGBA(const JSAMPLE* cmyk, Pixel* into, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const auto ink = [&](int channel) { return std::uint8_t(unsigned(cmyk[channel]) * cmyk[3] / 255); };
        into[x] = Pixel{ink(0), ink(1), ink(2), 255};
    }
}

void readRows(j_decompress_ptr info, Decoded& decoded, std::vector<JSAMPLE>& cmykRow)
{
    while (info->output_scanline < info->output_height) {
        Pixel* row = &decoded.pixels[std::size_t(info->output_scanline) * std::size_t(decoded.width)];
        JSAMPROW into = cmykRow.empty() ? reinterpret_cast<JSAMPROW>(row) : cmykRow.data();
        if (jpeg_read_scanlines(info, &into, 1) != 1)
            stopDecoding(reinterpret_cast<j_common_ptr>(info));
        if (!cmykRow.empty())
            cmykToRGBA(cmykRow.data(), row, info->output_width);
    }
}

// The one frame that calls setjmp; what it changes is the caller's.
bool read(j_decompress_ptr info, std::string_view bytes, const Request& request, std::optional<Decoded>& decoded,
          std::vector<JSAMPLE>& cmykRow)
{
    if (setjmp(errorsOf(reinterpret_cast<j_common_ptr>(info)).jump))
        return false;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = long(maximumWorkingBytes);
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    decoded = canvas(info->image_width, info->image_height, {.headerOnly = true});
    if (!decoded)
        return false;
    decoded->orientation = orientationOf(info);
    if (request.headerOnly)
        return true;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    reduceToward(info, request.longestSide);
    jpeg_start_decompress(info);
    decoded->width = int(info->output_width);
    decoded->height = int(info->output_height);
    decoded->pixels.assign(std::size_t(info->output_width) * info->output_height, Pixel{});
    if (cmyk)
        cmykRow.resize(std::size_t(info->output_width) * 4);
    readRows(info, *decoded, cmykRow);
    jpeg_finish_decompress(info);
    return !errorsOf(reinterpret_cast<j_common_ptr>(info)).broken;
}

} // namespace

std::optional<Decoded> decodeJPEG(std::string_view bytes, const Request& request)
{
    jpeg_decompress_struct info{};
    JPEGErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopDecoding;
    errors.manager.emit_message = noteMessage;
    errors.progress.progress_monitor = limitScans;
    info.progress = &errors.progress;
    std::optional<Decoded> decoded;
    std::vector<JSAMPLE> cmykRow;
    const bool whole = read(&info, bytes, request, decoded, cmykRow);
    jpeg_destroy_decompress(&info);
    if (!whole || errors.broken)
        return std::nullopt;
    return decoded;
}

} // namespace nuvlo::platform::decoding
