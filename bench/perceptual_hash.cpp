// differenceHash(imagePath:) of a 2880 × 1800 PNG beside the same decoder reading that file alone:
// the hash reads 72 pixels, so it should cost no more than the decode. Each checks that it did the
// work and fails otherwise.
#include <benchmark/benchmark.h>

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

void DecodeAlone(benchmark::State& state)
{
    const auto& path = screenshot().path;
    for (auto _ : state) {
        auto bytes = platform::environment().fileSystem->readFile(path);
        const auto bitmap = platform::Bitmap::decode(std::move(bytes.value()));
        if (!bitmap || bitmap->width() != screenWidth)
            state.SkipWithError("the screenshot did not decode");
        benchmark::DoNotOptimize(bitmap);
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
