#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "Platform/Bitmap.h"
#include "Services/Capture/PerceptualHashService.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using Grid = std::vector<std::uint8_t>;

class PerceptualHashServiceTests : public PlatformTest {
protected:
    // A PNG whose pixel at (x, y) has the grey level `level(x, y)`.
    std::string png(int width, int height, const std::function<std::uint8_t(int, int)>& level)
    {
        std::vector<platform::Pixel> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back({level(x, y), level(x, y), level(x, y), 255});
        const auto image = platform::Bitmap::make(width, height, std::move(pixels))->pngImage();
        const auto path = (env.home() / ("image" + std::to_string(++images) + ".png")).string();
        std::ofstream(path, std::ios::binary) << image->data;
        return path;
    }

    int images = 0;
};

TEST_F(PerceptualHashServiceTests, TheGridBecomesSixteenHexDigitsMostSignificantFirst)
{
    Grid falling(72);
    for (std::size_t index = 0; index < falling.size(); ++index)
        falling[index] = std::uint8_t(200 - index % 9);
    Grid firstOnly(72, 5);
    firstOnly[0] = 6;
    Grid lastOnly(72, 5);
    lastOnly[71] = 4;
    const struct {
        const char* name;
        Grid grid;
        std::optional<std::string> expected;
    } cases[] = {
        {"equal", Grid(72, 9), "0000000000000000"},
        {"falling rows", falling, "ffffffffffffffff"},
        {"first comparison", firstOnly, "8000000000000000"},
        {"last comparison", lastOnly, "0000000000000001"},
        {"71 values", Grid(71, 1), std::nullopt},
        {"73 values", Grid(73, 1), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(PerceptualHashService::differenceHash(testCase.grid), testCase.expected);
    }
}

TEST_F(PerceptualHashServiceTests, ImagesAreSampledAtRoundedPositions)
{
    // 2 wide: columns 0 to 3 sample x = 0 and 4 to 8 sample x = 1 (4 × 0.125 = 0.5 rounds up), so
    // only the comparison of columns 3 and 4 sees a fall, in every row.
    EXPECT_EQ(PerceptualHashService::differenceHash(png(2, 3, [](int x, int) { return x == 0 ? 200 : 10; })),
              "1010101010101010");
    // One pixel is sampled 72 times.
    EXPECT_EQ(PerceptualHashService::differenceHash(png(1, 1, [](int, int) { return 77; })), "0000000000000000");
}

TEST_F(PerceptualHashServiceTests, AFileThatIsNoImageHasNoHash)
{
    const auto text = (env.home() / "notes.png").string();
    std::ofstream(text) << "not an image";
    EXPECT_EQ(PerceptualHashService::differenceHash(text), std::nullopt);
    EXPECT_EQ(PerceptualHashService::differenceHash((env.home() / "missing.png").string()), std::nullopt);
}

} // namespace
} // namespace nuvlo::testing
