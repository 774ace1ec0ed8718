#include "Platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <webp/decode.h>

#include "Platform/SharedLibrary.h"
#include "Platform/WholeImage.h"

namespace nuvlo::platform {

namespace {

// GdkPixbuf brings GLib, GObject, GIO and the image codecs with it; loaded when the first image is
// decoded or encoded, so that no other start pays for them. GObject's and GLib's functions are
// found through its own dependencies.
struct GdkPixbufLibrary {
    SharedLibrary library{"libgdk_pixbuf-2.0.so.0"};
    decltype(&gdk_pixbuf_loader_new_with_type) loaderNew = library.find("gdk_pixbuf_loader_new_with_type");
    decltype(&gdk_pixbuf_loader_set_size) loaderSetSize = library.find("gdk_pixbuf_loader_set_size");
    decltype(&gdk_pixbuf_loader_write) loaderWrite = library.find("gdk_pixbuf_loader_write");
    decltype(&gdk_pixbuf_loader_close) loaderClose = library.find("gdk_pixbuf_loader_close");
    decltype(&gdk_pixbuf_loader_get_pixbuf) loaderPixbuf = library.find("gdk_pixbuf_loader_get_pixbuf");
    decltype(&gdk_pixbuf_get_has_alpha) hasAlpha = library.find("gdk_pixbuf_get_has_alpha");
    decltype(&gdk_pixbuf_get_n_channels) channels = library.find("gdk_pixbuf_get_n_channels");
    decltype(&gdk_pixbuf_get_width) width = library.find("gdk_pixbuf_get_width");
    decltype(&gdk_pixbuf_get_height) height = library.find("gdk_pixbuf_get_height");
    decltype(&gdk_pixbuf_get_rowstride) rowstride = library.find("gdk_pixbuf_get_rowstride");
    decltype(&gdk_pixbuf_read_pixels) readPixels = library.find("gdk_pixbuf_read_pixels");
    decltype(&gdk_pixbuf_new_from_data) newFromData = library.find("gdk_pixbuf_new_from_data");
    decltype(&gdk_pixbuf_apply_embedded_orientation) applyOrientation =
        library.find("gdk_pixbuf_apply_embedded_orientation");
    decltype(&gdk_pixbuf_scale_simple) scaleSimple = library.find("gdk_pixbuf_scale_simple");
    decltype(&gdk_pixbuf_save_to_buffer) saveToBuffer = library.find("gdk_pixbuf_save_to_buffer");
    decltype(&g_signal_connect_data) signalConnect = library.find("g_signal_connect_data");
    decltype(&g_object_ref) objectRef = library.find("g_object_ref");
    decltype(&g_object_unref) objectUnref = library.find("g_object_unref");
    decltype(&g_free) gFree = library.find("g_free");
};

const GdkPixbufLibrary& gdkPixbuf() { return loadedFunctions<GdkPixbufLibrary>("Images cannot be decoded or encoded"); }

struct GObjectRelease {
    void operator()(void* object) const { gdkPixbuf().objectUnref(object); }
};
using PixbufHandle = std::unique_ptr<GdkPixbuf, GObjectRelease>;
using LoaderHandle = std::unique_ptr<GdkPixbufLoader, GObjectRelease>;

const char* loaderType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return "png";
    case ImageFormat::tiff: return "tiff";
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::gif: return "gif";
    case ImageFormat::webp: return "webp";
    case ImageFormat::bmp: return "bmp";
    case ImageFormat::heic: return "heif/avif";
    }
    return nullptr;
}

struct FittedSize {
    int width;
    int height;
};

// The largest size of that aspect within `side` on its longer side; never larger than it was.
FittedSize fittedWithin(int width, int height, int side)
{
    const int longest = std::max(width, height);
    if (longest <= side)
        return {width, height};
    const auto shorter = [&](int length) { return std::max(1, int(std::lround(double(length) * side / longest))); };
    return {width >= height ? side : shorter(width), height > width ? side : shorter(height)};
}

// What the loader is told once the image's own size is known, before it allocates a pixel, and
// which rows it has decoded since.
struct DecodeProgress {
    const int* longestSide = nullptr;
    bool refused = false;
    bool scaled = false;
    std::vector<bool> rowsDecoded{};
    std::size_t decodedRowCount = 0;

    // PNG, JPEG and BMP report each row they decode: one that ended before its image data did
    // filled the rest and still closed cleanly. A loader that scales reports no rows.
    bool decodedEveryRow(ImageFormat format) const
    {
        const bool reportsRows = format == ImageFormat::png || format == ImageFormat::jpeg || format == ImageFormat::bmp;
        return !reportsRows || scaled || decodedRowCount == rowsDecoded.size();
    }
};

bool fitsPixelBudget(int width, int height)
{
    return width >= 1 && height >= 1 && std::uint64_t(width) * std::uint64_t(height) <= Bitmap::maximumPixels;
}

// The WebP loader allocates the size a WebP declares (its canvas, for an animation) whatever it is
// asked once that size is known, so a WebP is measured by its own header before a loader is made.
bool declaresSizeWithinBudget(const Image& image)
{
    if (image.format != ImageFormat::webp)
        return true;
    int width = 0;
    int height = 0;
    return WebPGetInfo(reinterpret_cast<const std::uint8_t*>(image.data.data()), image.data.size(), &width, &height) &&
           fitsPixelBudget(width, height);
}

// Beyond the budget the loader is asked for no pixels at all (a size of 0 tells a loader to stop);
// otherwise, with a longest side, for the size that fits within it.
void limitDecodedSize(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto& progress = *static_cast<DecodeProgress*>(data);
    if (!fitsPixelBudget(width, height)) {
        progress.refused = true;
        gdkPixbuf().loaderSetSize(loader, 0, 0);
        return;
    }
    progress.rowsDecoded.assign(std::size_t(height), false);
    if (!progress.longestSide)
        return;
    const auto size = fittedWithin(width, height, *progress.longestSide);
    progress.scaled = size.width != width || size.height != height;
    if (progress.scaled)
        gdkPixbuf().loaderSetSize(loader, size.width, size.height);
}

void countDecodedRows(GdkPixbufLoader*, int, int y, int, int height, gpointer data)
{
    auto& progress = *static_cast<DecodeProgress*>(data);
    const auto end = std::min(std::size_t(std::max(0, y)) + std::size_t(std::max(0, height)), progress.rowsDecoded.size());
    for (auto row = std::size_t(std::max(0, y)); row < end; ++row) {
        if (!progress.rowsDecoded[row]) {
            progress.rowsDecoded[row] = true;
            ++progress.decodedRowCount;
        }
    }
}

// The first frame of an animation, as the loader made it (the orientation option with it). Bytes
// that do not hold their image whole are not decoded, an image beyond the pixel budget is refused
// before its pixels are allocated (a WebP before its loader is made, any other when its loader
// reads the size), and one whose decoder ended before its rows did is refused.
// The loader closes even when writing failed, so a broken image leaves nothing pending. With a
// longest side the image is decoded to fit it.
PixbufHandle loadFrame(const Image& image, const int* longestSide)
{
    if (!isWholeImage(image) || !declaresSizeWithinBudget(image))
        return nullptr;
    const auto& gdk = gdkPixbuf();
    LoaderHandle loader(gdk.loaderNew(loaderType(image.format), nullptr));
    if (!loader)
        return nullptr;
    DecodeProgress progress;
    progress.longestSide = longestSide;
    gdk.signalConnect(loader.get(), "size-prepared", G_CALLBACK(limitDecodedSize), &progress, nullptr, GConnectFlags(0));
    gdk.signalConnect(loader.get(), "area-updated", G_CALLBACK(countDecodedRows), &progress, nullptr, GConnectFlags(0));
    const bool written =
        gdk.loaderWrite(loader.get(), reinterpret_cast<const guchar*>(image.data.data()), image.data.size(), nullptr);
    const bool closed = gdk.loaderClose(loader.get(), nullptr);
    const bool whole = written && closed && !progress.refused && progress.decodedEveryRow(image.format);
    GdkPixbuf* pixbuf = whole ? gdk.loaderPixbuf(loader.get()) : nullptr;
    return PixbufHandle(pixbuf ? static_cast<GdkPixbuf*>(gdk.objectRef(pixbuf)) : nullptr);
}

// The one copy of the decoded pixels: RGBA, an opaque alpha added to RGB rows as they are copied.
std::vector<Pixel> pixelsOf(GdkPixbuf* pixbuf)
{
    const auto& gdk = gdkPixbuf();
    const int width = gdk.width(pixbuf);
    const int height = gdk.height(pixbuf);
    const int stride = gdk.rowstride(pixbuf);
    const bool alpha = gdk.hasAlpha(pixbuf) && gdk.channels(pixbuf) == 4;
    const guchar* bytes = gdk.readPixels(pixbuf);
    std::vector<Pixel> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const guchar* row = bytes + std::ptrdiff_t(y) * stride;
        Pixel* into = &pixels[std::size_t(y) * std::size_t(width)];
        if (alpha) {
            std::memcpy(into, row, std::size_t(width) * sizeof(Pixel));
            continue;
        }
        for (int x = 0; x < width; ++x, row += 3)
            into[x] = Pixel{row[0], row[1], row[2], 255};
    }
    return pixels;
}

std::optional<Bitmap> fromPixbuf(GdkPixbuf* pixbuf)
{
    return Bitmap::make(gdkPixbuf().width(pixbuf), gdkPixbuf().height(pixbuf), pixelsOf(pixbuf));
}

// A pixbuf over the bitmap's own pixels, valid while the bitmap lives.
PixbufHandle borrowPixbuf(const Bitmap& bitmap)
{
    auto* data = const_cast<guchar*>(reinterpret_cast<const guchar*>(bitmap.pixels().data()));
    return PixbufHandle(gdkPixbuf().newFromData(data, GDK_COLORSPACE_RGB, true, 8, bitmap.width(), bitmap.height(),
                                                bitmap.width() * int(sizeof(Pixel)), nullptr, nullptr));
}

} // namespace

static_assert(sizeof(Pixel) == 4, "pixels are copied as RGBA bytes");

std::optional<Bitmap> Bitmap::make(int width, int height, std::vector<Pixel> pixels)
{
    if (width < 1 || height < 1 || pixels.size() != std::size_t(width) * std::size_t(height))
        return std::nullopt;
    return Bitmap(width, height, std::move(pixels));
}

std::optional<Bitmap> Bitmap::decode(const Image& image)
{
    auto pixbuf = loadFrame(image, nullptr);
    if (!pixbuf)
        return std::nullopt;
    return fromPixbuf(pixbuf.get());
}

std::optional<Bitmap> Bitmap::decode(std::string data)
{
    auto image = Image::fromData(std::move(data));
    return image ? decode(*image) : std::nullopt;
}

std::optional<Bitmap> Bitmap::decodeUpright(const Image& image, int longestSide)
{
    if (longestSide < 1)
        return std::nullopt;
    auto frame = loadFrame(image, &longestSide);
    if (!frame)
        return std::nullopt;
    PixbufHandle upright(gdkPixbuf().applyOrientation(frame.get()));
    frame.reset(); // a turned image is a new one: the unturned pixels go before they are copied
    if (!upright)
        return std::nullopt;
    return fromPixbuf(upright.get());
}

std::optional<Bitmap> Bitmap::scaled(int width, int height) const
{
    if (width < 1 || height < 1)
        return std::nullopt;
    auto source = borrowPixbuf(*this);
    PixbufHandle result(source ? gdkPixbuf().scaleSimple(source.get(), width, height, GDK_INTERP_BILINEAR) : nullptr);
    if (!result)
        return std::nullopt;
    return make(width, height, pixelsOf(result.get()));
}

std::optional<Bitmap> Bitmap::scaledWithin(int longestSide) const
{
    if (longestSide < 1)
        return std::nullopt;
    const auto size = fittedWithin(width_, height_, longestSide);
    if (size.width == width_ && size.height == height_)
        return *this;
    return scaled(size.width, size.height);
}

std::optional<Image> Bitmap::pngImage() const
{
    const auto& gdk = gdkPixbuf();
    auto pixbuf = borrowPixbuf(*this);
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!pixbuf || !gdk.saveToBuffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr))
        return std::nullopt;
    Image png{ImageFormat::png, std::string(buffer, size)};
    gdk.gFree(buffer);
    return png;
}

} // namespace nuvlo::platform
