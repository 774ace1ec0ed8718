// dataURL(forImageAt:) of a 4032 × 3024 JPEG photograph beside the image library alone on the same
// bytes doing what the encoder asks of it (decode straight to 128 pixels, as RGBA, one PNG save):
// the encoder may cost at most 15 % more.
// Each checks that it made an icon and fails otherwise.
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "Settings/Connections/ConnectionIconImageEncoder.h"
#include "Support/PlatformTestEnvironment.h"

namespace {

using namespace nuvlo;

constexpr int photoWidth = 4032;
constexpr int photoHeight = 3024;
constexpr int iconSide = 128;

// Gradients with texture, saved at a camera's quality, so it decodes like a photograph.
struct PhotoFixture {
    std::unique_ptr<nuvlo::testing::PlatformTestEnvironment> testEnvironment =
        std::make_unique<nuvlo::testing::PlatformTestEnvironment>();
    std::string path = (testEnvironment->home() / "photo.jpeg").string();
    std::string bytes;

    PhotoFixture()
    {
        GdkPixbuf* photo = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, photoWidth, photoHeight);
        guchar* pixels = gdk_pixbuf_get_pixels(photo);
        const int stride = gdk_pixbuf_get_rowstride(photo);
        for (int y = 0; y < photoHeight; ++y)
            for (int x = 0; x < photoWidth; ++x) {
                guchar* pixel = pixels + std::ptrdiff_t(y) * stride + x * 3;
                pixel[0] = guchar(x * 255 / photoWidth);
                pixel[1] = guchar(y * 255 / photoHeight);
                pixel[2] = guchar(((x / 7) ^ (y / 5)) & 0x7f);
            }
        gchar* buffer = nullptr;
        gsize size = 0;
        gdk_pixbuf_save_to_buffer(photo, &buffer, &size, "jpeg", nullptr, "quality", "90", nullptr);
        bytes.assign(buffer, size);
        g_free(buffer);
        g_object_unref(photo);
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

PhotoFixture& photo()
{
    static PhotoFixture fixture;
    return fixture;
}

// The loader asked for the icon's size once the photograph's own is known, as the encoder asks.
void decodeAtIconSize(GdkPixbufLoader* loader, int width, int height, gpointer)
{
    const int longest = std::max(width, height);
    if (longest > iconSide)
        gdk_pixbuf_loader_set_size(loader, width * iconSide / longest, height * iconSide / longest);
}

void LibraryAlone(benchmark::State& state)
{
    const auto& bytes = photo().bytes;
    for (auto _ : state) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
        g_signal_connect(loader, "size-prepared", G_CALLBACK(decodeAtIconSize), nullptr);
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
        gdk_pixbuf_loader_close(loader, nullptr);
        GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
        GdkPixbuf* icon = decoded ? gdk_pixbuf_add_alpha(decoded, false, 0, 0, 0) : nullptr;
        gchar* png = nullptr;
        gsize size = 0;
        if (!icon || gdk_pixbuf_get_width(icon) != iconSide
            || !gdk_pixbuf_save_to_buffer(icon, &png, &size, "png", nullptr, nullptr) || size == 0)
            state.SkipWithError("the library made no icon");
        g_free(png);
        if (icon)
            g_object_unref(icon);
        g_object_unref(loader);
    }
}
BENCHMARK(LibraryAlone)->Unit(benchmark::kMillisecond);

void DataURL(benchmark::State& state)
{
    const auto& path = photo().path;
    for (auto _ : state) {
        const auto result = ConnectionIconImageEncoder::dataURL(path);
        const auto* address = std::get_if<std::string>(&result);
        if (!address || !address->starts_with("data:image/png;base64,"))
            state.SkipWithError("the encoder made no icon");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(DataURL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
