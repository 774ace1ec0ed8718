// libtiff reports a strip or tile it cannot decode. Where a file's byte counts look wrong to it (an
// uncompressed strip shorter than its rows) it replaces them by its own estimate and warns, which
// would read whatever follows (the directory itself) as pixels: that warning refuses the image. It
// is opened without chopping strips, so each strip is read as the file declares it, and one that
// runs past the file's end, or an uncompressed one shorter than its rows, refuses the image before
// a pixel is read. Only the first directory is read.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

namespace {

static_assert(std::endian::native == std::endian::little, "libtiff's packed RGBA is read as bytes R, G, B, A");

struct TIFFSource {
    std::string_view bytes;
    std::uint64_t at = 0;
    bool reported = false; // libtiff reported an error
};

TIFFSource& sourceOf(thandle_t handle) { return *static_cast<TIFFSource*>(handle); }

tmsize_t readFromSource(thandle_t handle, void* into, tmsize_t count)
{
    auto& source = sourceOf(handle);
    const auto left = source.at < source.bytes.size() ? source.bytes.size() - source.at : 0;
    const auto taken = std::min<std::uint64_t>(std::uint64_t(std::max<tmsize_t>(count, 0)), left);
    std::memcpy(into, source.bytes.data() + source.at, std::size_t(taken));
    source.at += taken;
    return tmsize_t(taken);
}

tmsize_t refuseWriting(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekInSource(thandle_t handle, toff_t offset, int whence)
{
    auto& source = sourceOf(handle);
    const std::uint64_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.bytes.size() : 0;
    source.at = base + offset;
    return source.at;
}

int closeSource(thandle_t) { return 0; }

toff_t sizeOfSource(thandle_t handle) { return sourceOf(handle).bytes.size(); }

int noteError(TIFF*, void* handle, const char*, const char*, va_list)
{
    sourceOf(handle).reported = true;
    return 1;
}

int noteWarning(TIFF*, void* handle, const char*, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (std::string_view(message).find("ByteCounts") != std::string_view::npos)
        sourceOf(handle).reported = true;
    return 1;
}

struct TIFFRelease {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::unique_ptr<TIFF, TIFFRelease> open(TIFFSource& source)
{
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(maximumWorkingBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noteError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), noteWarning, &source);
    // "m": read, never map; "c": strips as the file declares them.
    return std::unique_ptr<TIFF, TIFFRelease>(TIFFClientOpenExt("image", "rmc", &source, readFromSource, refuseWriting,
                                                              seekInSource, closeSource, sizeOfSource, nullptr, nullptr,
                                                              options.get()));
}

// Each strip or tile lies within the file, and an uncompressed one holds all its rows.
bool declaresEveryRow(TIFF* tiff, std::uint64_t fileSize, std::uint32_t height)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const bool tiled = TIFFIsTiled(tiff);
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (count == 0)
        return false;
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, index);
        const std::uint64_t length = TIFFGetStrileByteCount(tiff, index);
        if (length == 0 || offset > fileSize || length > fileSize - offset)
            return false;
        if (compression != COMPRESSION_NONE)
            continue;
        const auto rows = std::min<std::uint64_t>(rowsPerStrip, height - std::min<std::uint64_t>(height, std::uint64_t(index) * rowsPerStrip));
        const auto needed = tiled ? TIFFTileSize64(tiff) : TIFFVStripSize64(tiff, std::uint32_t(rows));
        if (length < needed)
            return false;
    }
    return true;
}

// libtiff gives alpha multiplied into the colour; pixels keep it apart.
void unpremultiply(std::vector<Pixel>& pixels)
{
    for (auto& pixel : pixels) {
        if (pixel.alpha == 0 || pixel.alpha == 255)
            continue;
        const auto apart = [&](std::uint8_t channel) { return std::uint8_t(std::min(255u, (channel * 255u + pixel.alpha / 2) / pixel.alpha)); };
        pixel = Pixel{apart(pixel.red), apart(pixel.green), apart(pixel.blue), pixel.alpha};
    }
}

} // namespace

std::optional<Decoded> decodeTIFF(std::string_view bytes, const Request& request)
{
    TIFFSource source{bytes};
    auto tiff = open(source);
    if (!tiff || source.reported)
        return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    auto decoded = canvas(width, height, request);
    char refusal[1024] = {};
    if (!decoded || !declaresEveryRow(tiff.get(), bytes.size(), height) || !TIFFRGBAImageOK(tiff.get(), refusal))
        return std::nullopt;
    decoded->orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    if (request.headerOnly)
        return decoded;
    // Asked for the file's own orientation, libtiff leaves the rows as stored, first row first.
    auto* raster = reinterpret_cast<std::uint32_t*>(decoded->pixels.data());
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, decoded->orientation, 1) || source.reported)
        return std::nullopt;
    unpremultiply(decoded->pixels);
    return decoded;
}

} // namespace nuvlo::platform::decoding
