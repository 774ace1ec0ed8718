// Icons redrawn for pages: a square PNG of the asked size in a Base64 data URL, or none.
#include <gtest/gtest.h>

#include "Platform/Bitmap.h"
#include "Support/Base64.h"
#include "Support/IconDataURL.h"

namespace nuvlo {
namespace {

std::optional<platform::Bitmap> drawnFrom(const std::string& url)
{
    const std::string prefix = "data:image/png;base64,";
    if (url.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto bytes = base64Decoded(url.substr(prefix.size()));
    return bytes ? platform::Bitmap::decode(*bytes) : std::nullopt;
}

TEST(IconDataURLs, AnIconIsRedrawnSquareAtTheAskedSizeKeepingItsColour)
{
    const platform::Pixel teal{0, 128, 128, 255};
    const auto wide = platform::Bitmap::make(64, 32, std::vector<platform::Pixel>(64 * 32, teal));
    const auto url = pngDataURL(*wide->pngImage(), 24);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->find('\n'), std::string::npos);
    const auto drawn = drawnFrom(*url);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->width(), 24);
    EXPECT_EQ(drawn->height(), 24);
    EXPECT_EQ(drawn->pixel(12, 12), teal);
}

TEST(IconDataURLs, AnImageThatDoesNotDecodeGivesNone)
{
    EXPECT_EQ(pngDataURL({platform::ImageFormat::png, "\x89PNG\r\n\x1a\nbroken"}, 24), std::nullopt);
    EXPECT_EQ(pngDataURL({platform::ImageFormat::png, ""}, 24), std::nullopt);
}

} // namespace
} // namespace nuvlo
