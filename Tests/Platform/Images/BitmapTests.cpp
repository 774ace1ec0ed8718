#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "Platform/Bitmap.h"

namespace nuvlo::platform {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream stream(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Platform/Images/Fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

const Pixel red{255, 0, 0};
const Pixel green{0, 255, 0};
const Pixel blue{0, 0, 255};
const Pixel white{255, 255, 255};
// The lossy encoders average the colour of so small an image away; the brightness stays.
const std::vector<Pixel> lumaOfFixture{{76, 76, 76}, {150, 150, 150}, {29, 29, 29}, white};

struct DecodeCase {
    const char* file;
    ImageFormat format;
    std::vector<Pixel> pixels;
    int tolerance;
};

class BitmapDecodeTests : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BitmapDecodeTests, DecodesEachFormatTopRowFirst)
{
    const auto& c = GetParam();
    auto image = Image::fromData(fixture(c.file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, c.format);
    auto bitmap = Bitmap::decode(*image);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->width(), 2);
    ASSERT_EQ(bitmap->height(), 2);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
        const Pixel& got = bitmap->pixels()[i];
        const Pixel& want = c.pixels[i];
        EXPECT_LE(std::abs(got.red - want.red) + std::abs(got.green - want.green) + std::abs(got.blue - want.blue),
                  c.tolerance)
            << "pixel " << i;
        EXPECT_EQ(got.alpha, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapDecodeTests,
                         ::testing::Values(DecodeCase{"two-by-two.bmp", ImageFormat::bmp, {red, green, blue, white}, 0},
                                           DecodeCase{"two-by-two.tiff", ImageFormat::tiff, {red, green, blue, white}, 0},
                                           DecodeCase{"two-by-two.gif", ImageFormat::gif, {red, red, red, red}, 0},
                                           DecodeCase{"two-by-two.jpeg", ImageFormat::jpeg, lumaOfFixture, 12},
                                           DecodeCase{"two-by-two.webp", ImageFormat::webp, lumaOfFixture, 12}),
                         [](const auto& info) { return std::string(info.param.file).substr(std::strlen("two-by-two.")); });

TEST(BitmapTests, PNGRoundTripKeepsEveryPixelAndItsAlpha)
{
    auto bitmap = Bitmap::make(3, 2, {red, green, blue, white, {10, 20, 30, 0}, {1, 2, 3, 128}});
    ASSERT_TRUE(bitmap);
    auto png = bitmap->pngImage();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->format, ImageFormat::png);
    EXPECT_EQ(Bitmap::decode(png->data), bitmap);
}

TEST(BitmapTests, ScalingAveragesNeighbours)
{
    auto bitmap = Bitmap::make(2, 1, {{0, 0, 0}, {200, 200, 200}});
    ASSERT_TRUE(bitmap);
    auto one = bitmap->scaled(1, 1);
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->pixel(0, 0).red, 100, 2);
    EXPECT_FALSE(bitmap->scaled(0, 1));
}

TEST(BitmapTests, FittingWithinALongestSideKeepsTheAspectAndNeverEnlarges)
{
    auto bitmap = Bitmap::make(40, 10, std::vector<Pixel>(400, red));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->scaledWithin(20)->width(), 20);
    EXPECT_EQ(bitmap->scaledWithin(20)->height(), 5);
    EXPECT_EQ(bitmap->scaledWithin(100), bitmap);
    EXPECT_FALSE(bitmap->scaledWithin(0));
    const auto decoded = Bitmap::decodeUpright(*bitmap->pngImage(), 8);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 8);
    EXPECT_EQ(decoded->height(), 2);
}

TEST(BitmapTests, HEICIsKnownByItsBrand)
{
    using namespace std::string_literals;
    EXPECT_EQ(Image::fromData("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"s)->format, ImageFormat::heic);
    EXPECT_EQ(Image::fromData("\0\0\0\x18" "ftypmif1\0\0\0\0"s)->format, ImageFormat::heic);
    EXPECT_FALSE(Image::fromData("\0\0\0\x18" "ftypisom\0\0\0\0"s)) << "a video is no image";
    EXPECT_FALSE(Bitmap::decode("\0\0\0\x18" "ftypheic\0\0\0\0broken"s));
}

// Bytes that only claim a format are read by that format's decoder alone, and fail cleanly.
TEST(BitmapTests, BrokenAndUnknownBytesDecodeToNothing)
{
    std::string truncated = fixture("two-by-two.tiff").substr(0, 40);
    for (const std::string& bytes : {truncated, std::string("\x89PNG\r\n\x1a\nnot really"), std::string("GIF89a"),
                                     std::string("<svg xmlns='http://www.w3.org/2000/svg'/>"), std::string()})
        EXPECT_FALSE(Bitmap::decode(bytes)) << bytes.size() << " bytes";
    EXPECT_FALSE(Bitmap::make(2, 2, {red}));
    EXPECT_FALSE(Bitmap::make(0, 0, {}));
}

} // namespace
} // namespace nuvlo::platform
