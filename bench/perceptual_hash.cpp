// differenceHash(imagePath:) of a 2880 × 1800 PNG beside the image library alone reading and
// decoding that file and reading the same 72 pixels: the hash should cost no more than the decode. Each checks that it did the
// work and fails otherwise.
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <memory>

#include "Platform/Bitmap.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Capture/PerceptualHashService.h"
#include "Support/PlatformTestEnvironment.h"

namespace {

using namespace nuvlo;

constexpr int screenWidth = 2880;
constexpr int screenHeight = 1800;

// A screen-sized PNG with gradients and texture, so it compresses like a screenshot rather than
// like a flat fill.
struct ScreenshotFixture {
    std::unique_ptr<nuvlo::testing::PlatformTestEnvironment> testEnvironment =
        std::make_unique<nuvlo::testing::PlatformTestEnvironment>();
    std::string path = (testEnvironment->home() / "screen.png").string();

    ScreenshotFixture()
    {
        std::vector<platform::Pixel> pixels;
        pixels.reserve(std::size_t(screenWidth) * screenHeight);
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                pixels.push_back({std::uint8_t(x * 255 / screenWidth), std::uint8_t(y * 255 / screenHeight),
                                  std::uint8_t((x ^ y) & 0x3f), 255});
        const auto image = platform::Bitmap::make(screenWidth, screenHeight, std::move(pixels))->pngImage();
        std::ofstream(path, std::ios::binary) << image->data;
    }
};

ScreenshotFixture& screenshot()
{
    static ScreenshotFixture fixture;
    return fixture;
}

// The file read and decoded to RGBA by the image library alone, and the hash's 72 pixels read.
void DecodeAlone(benchmark::State& state)
{
    const auto& path = screenshot().path;
    for (auto _ : state) {
        const auto bytes = platform::environment().fileSystem->readFile(path);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.value().data()), bytes.value().size(), nullptr);
        gdk_pixbuf_loader_close(loader, nullptr);
        GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
        if (!decoded || !gdk_pixbuf_get_has_alpha(decoded) || gdk_pixbuf_get_width(decoded) != screenWidth)
            state.SkipWithError("the screenshot did not decode");
        else {
            const guchar* pixels = gdk_pixbuf_read_pixels(decoded);
            const int stride = gdk_pixbuf_get_rowstride(decoded);
            unsigned sum = 0;
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 9; ++column)
                    sum += pixels[std::ptrdiff_t(row * (screenHeight - 1) / 7) * stride + column * (screenWidth - 1) / 8 * 4];
            benchmark::DoNotOptimize(sum);
        }
        g_object_unref(loader);
    }
}
BENCHMARK(DecodeAlone)->Unit(benchmark::kMillisecond);

void DifferenceHash(benchmark::State& state)
{
    const auto& path = screenshot().path;
    for (auto _ : state) {
        const auto hash = PerceptualHashService::differenceHash(path);
        if (!hash || hash->size() != 16)
            state.SkipWithError("no hash");
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(DifferenceHash)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
