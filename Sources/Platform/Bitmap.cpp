#include "Platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>

#include "Platform/ImageDecoding/ImageDecoders.h"
#include "Platform/SharedLibrary.h"
#include "Platform/WholeImage.h"

namespace nuvlo::platform {

namespace {

// GdkPixbuf decodes BMP, which no library of its own reads, and resamples; it brings GLib, GObject
// and GIO with it, so it is loaded when first needed. GObject's and GLib's functions are found
// through its own dependencies.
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
    decltype(&gdk_pixbuf_scale_simple) scaleSimple = library.find("gdk_pixbuf_scale_simple");
    decltype(&g_signal_connect_data) signalConnect = library.find("g_signal_connect_data");
    decltype(&g_object_unref) objectUnref = library.find("g_object_unref");
};

const GdkPixbufLibrary& gdkPixbuf() { return loadedFunctions<GdkPixbufLibrary>("Images cannot be decoded or encoded"); }

struct GObjectRelease {
    void operator()(void* object) const { gdkPixbuf().objectUnref(object); }
};
using PixbufHandle = std::unique_ptr<GdkPixbuf, GObjectRelease>;
using LoaderHandle = std::unique_ptr<GdkPixbufLoader, GObjectRelease>;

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

// The BMP loader reports each row it decodes: one that ended before its image data did filled the
// rest and still closed cleanly. Beyond the budget it is asked for no pixels at all (a size of 0
// tells a loader to stop).
struct BMPProgress {
    bool refused = false;
    std::vector<bool> rowsDecoded{};
    std::size_t decodedRowCount = 0;

    bool decodedEveryRow() const { return !refused && decodedRowCount == rowsDecoded.size(); }
};

void limitDecodedSize(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto& progress = *static_cast<BMPProgress*>(data);
    if (!decoding::fitsPixelBudget(std::uint64_t(std::max(width, 0)), std::uint64_t(std::max(height, 0)))) {
        progress.refused = true;
        gdkPixbuf().loaderSetSize(loader, 0, 0);
        return;
    }
    progress.rowsDecoded.assign(std::size_t(height), false);
}

void countDecodedRows(GdkPixbufLoader*, int, int y, int, int height, gpointer data)
{
    auto& progress = *static_cast<BMPProgress*>(data);
    const auto end = std::min(std::size_t(std::max(0, y)) + std::size_t(std::max(0, height)), progress.rowsDecoded.size());
    for (auto row = std::size_t(std::max(0, y)); row < end; ++row) {
        if (!progress.rowsDecoded[row]) {
            progress.rowsDecoded[row] = true;
            ++progress.decodedRowCount;
        }
    }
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

// A BMP is whole by its header's own sizes (see isWholeBMP) before a loader is made; the loader
// closes even when writing failed, so a broken image leaves nothing pending.
std::optional<decoding::Decoded> decodeBMP(const Image& image, const decoding::Request& request)
{
    const auto declared = declaredBMPSize(image.data);
    if (!declared || !decoding::fitsPixelBudget(declared->width, declared->height))
        return std::nullopt;
    if (request.headerOnly)
        return decoding::canvas(declared->width, declared->height, request);
    const auto& gdk = gdkPixbuf();
    LoaderHandle loader(gdk.loaderNew("bmp", nullptr));
    if (!loader)
        return std::nullopt;
    BMPProgress progress;
    gdk.signalConnect(loader.get(), "size-prepared", G_CALLBACK(limitDecodedSize), &progress, nullptr, GConnectFlags(0));
    gdk.signalConnect(loader.get(), "area-updated", G_CALLBACK(countDecodedRows), &progress, nullptr, GConnectFlags(0));
    const bool written =
        gdk.loaderWrite(loader.get(), reinterpret_cast<const guchar*>(image.data.data()), image.data.size(), nullptr);
    const bool closed = gdk.loaderClose(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed && progress.decodedEveryRow() ? gdk.loaderPixbuf(loader.get()) : nullptr;
    if (!pixbuf)
        return std::nullopt;
    return decoding::Decoded{gdk.width(pixbuf), gdk.height(pixbuf), pixelsOf(pixbuf)};
}

// Bytes that do not hold their image whole by the format's own framing are not decoded at all.
std::optional<decoding::Decoded> decoded(const Image& image, const decoding::Request& request)
{
    if (!isWholeImage(image))
        return std::nullopt;
    const std::string_view bytes = image.data;
    switch (image.format) {
    case ImageFormat::png: return decoding::decodePNG(bytes, request);
    case ImageFormat::jpeg: return decoding::decodeJPEG(bytes, request);
    case ImageFormat::gif: return decoding::decodeGIF(bytes, request);
    case ImageFormat::tiff: return decoding::decodeTIFF(bytes, request);
    case ImageFormat::webp: return decoding::decodeWebP(bytes, request);
    case ImageFormat::heic: return decoding::decodeHEIF(bytes, request);
    case ImageFormat::bmp: return decodeBMP(image, request);
    }
    return std::nullopt;
}

// Where the pixel at (x, y) of a `width` × `height` image goes when it is turned upright as the
// EXIF orientation says: mirrored (2, 4), turned half round (3), turned a quarter clockwise (6) or
// anticlockwise (8), or flipped over a diagonal (5, 7).
std::pair<int, int> uprightPlace(int orientation, int x, int y, int width, int height)
{
    switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {height - 1 - y, x};
    case 7: return {height - 1 - y, width - 1 - x};
    case 8: return {y, width - 1 - x};
    }
    return {x, y};
}

std::optional<Bitmap> turnedUpright(const Bitmap& bitmap, int orientation)
{
    if (orientation <= 1 || orientation > 8)
        return bitmap;
    const bool across = orientation >= 5;
    const int width = across ? bitmap.height() : bitmap.width();
    const int height = across ? bitmap.width() : bitmap.height();
    std::vector<Pixel> pixels(bitmap.pixels().size());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const auto [toX, toY] = uprightPlace(orientation, x, y, bitmap.width(), bitmap.height());
            pixels[std::size_t(toY) * std::size_t(width) + std::size_t(toX)] = bitmap.pixel(x, y);
        }
    return Bitmap::make(width, height, std::move(pixels));
}

// A pixbuf over the bitmap's own pixels, valid while the bitmap lives.
PixbufHandle borrowPixbuf(const Bitmap& bitmap)
{
    auto* data = const_cast<guchar*>(reinterpret_cast<const guchar*>(bitmap.pixels().data()));
    return PixbufHandle(gdkPixbuf().newFromData(data, GDK_COLORSPACE_RGB, true, 8, bitmap.width(), bitmap.height(),
                                                bitmap.width() * int(sizeof(Pixel)), nullptr, nullptr));
}

void appendToString(png_structp png, png_bytep bytes, std::size_t count)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), count);
}

void flushNothing(png_structp) {}

[[noreturn]] void stopWriting(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWriteWarning(png_structp, png_const_charp) {}

// The PNG is written in one pass, row by row into `into`. The one frame that calls setjmp: what it
// changes is the caller's.
bool writePNG(png_structp png, png_infop info, const Bitmap& bitmap, std::string& into)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &into, appendToString, flushNothing);
    png_set_IHDR(png, info, png_uint_32(bitmap.width()), png_uint_32(bitmap.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&bitmap.pixel(0, y)));
    png_write_end(png, nullptr);
    return true;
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
    auto frame = decoded(image, {});
    if (!frame)
        return std::nullopt;
    return make(frame->width, frame->height, std::move(frame->pixels));
}

std::optional<Bitmap> Bitmap::decode(std::string data)
{
    auto image = Image::fromData(std::move(data));
    return image ? decode(*image) : std::nullopt;
}

bool Bitmap::declaresDecodableImage(const Image& image)
{
    return decoded(image, {.headerOnly = true}).has_value();
}

std::optional<Bitmap> Bitmap::decodeUpright(const Image& image, int longestSide)
{
    if (longestSide < 1)
        return std::nullopt;
    auto frame = decoded(image, {.longestSide = longestSide});
    if (!frame)
        return std::nullopt;
    const int orientation = frame->orientation;
    auto bitmap = make(frame->width, frame->height, std::move(frame->pixels));
    auto fitted = bitmap ? bitmap->scaledWithin(longestSide) : std::nullopt;
    bitmap.reset(); // the full-size pixels go before the fitted ones are turned
    return fitted ? turnedUpright(*fitted, orientation) : std::nullopt;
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
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopWriting, ignoreWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string bytes;
    const bool written = info && writePNG(png, info, *this, bytes);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written)
        return std::nullopt;
    return Image{ImageFormat::png, std::move(bytes)};
}

} // namespace nuvlo::platform
