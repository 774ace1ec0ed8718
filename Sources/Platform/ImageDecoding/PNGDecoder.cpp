// libpng ends a read with an error at any cut: data that ends before a chunk does, a checksum that
// does not match, or image data that runs out before the last row of the last pass.
#include <cstring>

#include <png.h>

#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

namespace {

struct PNGSource {
    std::string_view bytes;
    std::size_t at = 0;
};

void readFromSource(png_structp png, png_bytep into, std::size_t count)
{
    auto& source = *static_cast<PNGSource*>(png_get_io_ptr(png));
    if (count > source.bytes.size() - source.at)
        png_error(png, "the image is cut");
    std::memcpy(into, source.bytes.data() + source.at, count);
    source.at += count;
}

[[noreturn]] void stopReading(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// The declared size is measured against the pixel budget, not libpng's own limits. Every ancillary
// chunk but transparency is skipped unread beyond its checksum: text, profiles and unknown chunks
// cost no memory and no inflating, however many there are.
void configure(png_structp png)
{
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// Every layout becomes 8-bit RGBA rows.
void expandToRGBA(png_structp png, png_infop info)
{
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// The one frame that calls setjmp: nothing of its own changes after it, so libpng's jump back
// leaves nothing undefined. `decoded` is the caller's.
bool read(png_structp png, png_infop info, const Request& request, std::optional<Decoded>& decoded)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    configure(png);
    png_read_info(png, info);
    decoded = canvas(png_get_image_width(png, info), png_get_image_height(png, info), request);
    if (!decoded || request.headerOnly)
        return bool(decoded);
    expandToRGBA(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(decoded->width) * sizeof(Pixel))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < decoded->height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(&decoded->pixels[std::size_t(y) * std::size_t(decoded->width)]),
                         nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<Decoded> decodePNG(std::string_view bytes, const Request& request)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    PNGSource source{bytes};
    png_set_read_fn(png, &source, readFromSource);
    std::optional<Decoded> decoded;
    const bool whole = info && read(png, info, request, decoded);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!whole)
        return std::nullopt;
    return decoded;
}

} // namespace nuvlo::platform::decoding
