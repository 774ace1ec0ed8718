#include "Platform/Bitmap.h"

#include <cstring>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace nuvlo::platform {

namespace {

struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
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
    }
    return nullptr;
}

// The loader closes even when writing failed, so a broken image leaves nothing pending.
PixbufHandle loadPixbuf(const Image& image)
{
    LoaderHandle loader(gdk_pixbuf_loader_new_with_type(loaderType(image.format), nullptr));
    if (!loader)
        return nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(image.data.data()),
                                                 image.data.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!pixbuf)
        return nullptr;
    // An animation's first frame; the loader keeps its own reference.
    return PixbufHandle(gdk_pixbuf_add_alpha(pixbuf, false, 0, 0, 0));
}

std::vector<Pixel> pixelsOf(GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<Pixel> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[std::size_t(y) * std::size_t(width)], bytes + std::ptrdiff_t(y) * stride,
                    std::size_t(width) * sizeof(Pixel));
    return pixels;
}

// A pixbuf over the bitmap's own pixels, valid while the bitmap lives.
PixbufHandle borrowPixbuf(const Bitmap& bitmap)
{
    auto* data = const_cast<guchar*>(reinterpret_cast<const guchar*>(bitmap.pixels().data()));
    return PixbufHandle(gdk_pixbuf_new_from_data(data, GDK_COLORSPACE_RGB, true, 8, bitmap.width(), bitmap.height(),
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
    auto pixbuf = loadPixbuf(image);
    if (!pixbuf)
        return std::nullopt;
    return make(gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()), pixelsOf(pixbuf.get()));
}

std::optional<Bitmap> Bitmap::decode(std::string data)
{
    auto image = Image::fromData(std::move(data));
    return image ? decode(*image) : std::nullopt;
}

std::optional<Bitmap> Bitmap::scaled(int width, int height) const
{
    if (width < 1 || height < 1)
        return std::nullopt;
    auto source = borrowPixbuf(*this);
    PixbufHandle result(source ? gdk_pixbuf_scale_simple(source.get(), width, height, GDK_INTERP_BILINEAR) : nullptr);
    if (!result)
        return std::nullopt;
    return make(width, height, pixelsOf(result.get()));
}

std::optional<Image> Bitmap::pngImage() const
{
    auto pixbuf = borrowPixbuf(*this);
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr))
        return std::nullopt;
    Image png{ImageFormat::png, std::string(buffer, size)};
    g_free(buffer);
    return png;
}

} // namespace nuvlo::platform
