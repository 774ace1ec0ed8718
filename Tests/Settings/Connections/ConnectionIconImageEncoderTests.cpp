// A chosen image file becomes a small upright PNG data address; files that are no image, too
// large, or no regular file at all are refused with the user's text, and never hang the reader.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/Bitmap.h"
#include "Settings/Connections/ConnectionIconImageEncoder.h"
#include "Support/Base64.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/SpecialFiles.h"

namespace nuvlo::testing {
namespace {

using Encoder = ConnectionIconImageEncoder;
constexpr std::string_view pngPrefix = "data:image/png;base64,";

std::string iconFixture(const std::string& name)
{
    std::ifstream stream(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Settings/Connections/Fixtures" / name, std::ios::binary);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

std::string pngOf(int width, int height, platform::Pixel pixel = {200, 40, 40, 255})
{
    auto bitmap = platform::Bitmap::make(width, height, std::vector<platform::Pixel>(std::size_t(width * height), pixel));
    return bitmap->pngImage()->data;
}

// The icon the address holds.
platform::Bitmap iconOf(const Encoder::Result& result)
{
    const auto& address = std::get<std::string>(result);
    EXPECT_TRUE(address.starts_with(pngPrefix));
    auto png = base64Decoded(std::string_view(address).substr(pngPrefix.size()));
    auto bitmap = platform::Bitmap::decode(png.value_or(""));
    EXPECT_TRUE(bitmap);
    return bitmap.value_or(*platform::Bitmap::make(1, 1, {{}}));
}

class ConnectionIconImageEncoderTest : public PlatformTest {
protected:
    TemporaryDirectory files;
};

TEST_F(ConnectionIconImageEncoderTest, ASmallImageKeepsItsSize)
{
    const auto result = Encoder::dataURL(files.write("small.png", pngOf(16, 16)));
    const auto icon = iconOf(result);
    EXPECT_EQ(icon.width(), 16);
    EXPECT_EQ(icon.height(), 16);
    EXPECT_EQ(icon.pixel(8, 8), (platform::Pixel{200, 40, 40, 255}));
    EXPECT_EQ(std::get<std::string>(result).find('\n'), std::string::npos);
}

TEST_F(ConnectionIconImageEncoderTest, ARotatedPhotographComesOutUprightAtIconSize)
{
    // Stored 2000 × 1500, red left and blue right, to be shown turned a quarter clockwise.
    const auto icon = iconOf(Encoder::dataURL(files.write("photo.jpeg", iconFixture("red-left-2000x1500-orientation-6.jpeg"))));
    ASSERT_EQ(icon.width(), 96);
    ASSERT_EQ(icon.height(), 128);
    const auto top = icon.pixel(48, 10);
    const auto bottom = icon.pixel(48, 118);
    EXPECT_GT(top.red, 150);
    EXPECT_LT(top.blue, 100);
    EXPECT_GT(bottom.blue, 150);
    EXPECT_LT(bottom.red, 100);
}

TEST_F(ConnectionIconImageEncoderTest, ALargeImageIsShrunkToTheLargestIconSize)
{
    const auto icon = iconOf(Encoder::dataURL(files.write("wide.png", pngOf(600, 150))));
    EXPECT_EQ(icon.width(), 128);
    EXPECT_EQ(icon.height(), 32);
}

TEST_F(ConnectionIconImageEncoderTest, FilesThatAreNoImageAreUnreadable)
{
    EXPECT_EQ(Encoder::dataURL(files.write("notes.png", "just some text\n")), Encoder::Result(Encoder::EncodingError::unreadable));
    EXPECT_EQ(Encoder::dataURL(files / "missing.png"), Encoder::Result(Encoder::EncodingError::unreadable));
    EXPECT_EQ(Encoder::dataURL(files.write("cut.png", pngOf(16, 16).substr(0, 40))),
              Encoder::Result(Encoder::EncodingError::unreadable));
    const auto specials = specialFiles();
    for (std::size_t index = 0; index < specials.size(); ++index) {
        const auto& special = specials[index];
        const auto path = files / ("special-" + std::to_string(index) + ".png");
        special.make(path);
        EXPECT_EQ(Encoder::dataURL(path), Encoder::Result(Encoder::EncodingError::unreadable)) << special.kind;
    }
}

TEST_F(ConnectionIconImageEncoderTest, A50MiBFileIsTriedAndOneByteMoreIsRefused)
{
    auto padded = pngOf(16, 16);
    padded.resize(Encoder::largestFileBytes, '\0');
    const auto atLimit = Encoder::dataURL(files.write("limit.png", padded));
    EXPECT_EQ(iconOf(atLimit).width(), 16);
    padded.push_back('\0');
    EXPECT_EQ(Encoder::dataURL(files.write("over.png", padded)), Encoder::Result(Encoder::EncodingError::fileTooLarge));
}

TEST(ConnectionIconImageEncoderTexts, EveryErrorHasTheUsersText)
{
    EXPECT_EQ(Encoder::message(Encoder::EncodingError::unreadable),
              "Nuvlo could not read that file as an image. Choose a PNG, JPEG, GIF, TIFF, HEIC or WebP image.");
    EXPECT_EQ(Encoder::message(Encoder::EncodingError::fileTooLarge),
              "That file is too large to use as an icon. Choose an image under 50 MB.");
    EXPECT_EQ(Encoder::message(Encoder::EncodingError::tooDetailed),
              "Nuvlo could not shrink that image small enough to use as an icon. Choose a simpler image.");
    EXPECT_EQ(Encoder::selectableTypes(), (std::vector<std::string>{"public.png", "public.jpeg", "com.compuserve.gif", "public.tiff",
                                                                     "com.microsoft.bmp", "public.heic", "org.webmproject.webp"}));
}

} // namespace
} // namespace nuvlo::testing
