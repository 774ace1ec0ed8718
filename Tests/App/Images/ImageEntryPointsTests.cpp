// Images from outside reach the client through a paste, a file preview and a connection's icon.
// Through each, an image in any format is taken whole or refused, within 2 s and the memory its
// pixels need beyond a fixed allowance; the preview, which answers on the main thread, answers from
// the file's type and its header, never holding the main thread 100 ms.
#include <chrono>

#include <gtest/gtest.h>

#include "App/ArtifactPreviews/NativeArtifactFilePreviewCoordinator.h"
#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "Platform/Bitmap.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Settings/Connections/ConnectionIconImageEncoder.h"
#include "Support/Base64.h"
#include "Support/Images/HostileImages.h"
#include "Support/MemoryPeak.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using ImageKind = HostileImage::Kind;
using EntryClock = std::chrono::steady_clock;

// A sanitizer slows every byte the main thread copies for the page (the file's read, its Base64)
// about tenfold; a decode on the main thread takes seconds in any build.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int mainThreadSlowdown = 10;
#else
constexpr int mainThreadSlowdown = 1;
#endif

const ConversationPastedImageAttachmentWriter::Date imagePasteDate{std::chrono::milliseconds(1709648102087)};

std::int64_t ownPixelMiB(const HostileImage& image)
{
    return image.size ? std::int64_t(image.size->first) * image.size->second * 4 / (1 << 20) : 0;
}

class ImageEntryPointsTests : public PlatformTest {
protected:
    // The page's answer to a preview of the file, and how long the main thread took to give it.
    std::pair<boost::json::object, EntryClock::duration> preview(const fs::path& file)
    {
        events.clear();
        const auto start = EntryClock::now();
        coordinator->handleFilePreviewRequest("r", file.string());
        const auto took = EntryClock::now() - start;
        EXPECT_EQ(events.size(), 1u);
        return {events.empty() ? boost::json::object{} : events.back(), took};
    }

    TemporaryDirectory disk;
    std::shared_ptr<platform::View> host = std::make_shared<platform::View>();
    std::vector<boost::json::object> events;
    std::shared_ptr<NativeArtifactFilePreviewCoordinator> coordinator = std::make_shared<NativeArtifactFilePreviewCoordinator>(
        [this](const std::string&, boost::json::object payload) { events.push_back(std::move(payload)); }, [this] { return host; });
};

TEST_F(ImageEntryPointsTests, APasteTakesAnImageWholeOrRefusesItWithinBounds)
{
    platform::headless::HeadlessFileSystem files;
    for (const auto& c : hostileImages()) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> written;
        std::optional<ConversationPastedImageAttachmentWriter::PasteImageError::Kind> refusal;
        const auto start = EntryClock::now();
        const auto peak = peakMiBDuring([&] {
            try {
                written = ConversationPastedImageAttachmentWriter::writePastedImageDataURLs(
                    {"data:image/png;base64," + base64Encoded(c.bytes)}, "board_paste", files, imagePasteDate, disk / "paste");
            } catch (const ConversationPastedImageAttachmentWriter::PasteImageError& error) {
                refusal = error.kind();
            }
        });
        EXPECT_LT(EntryClock::now() - start, std::chrono::seconds(2));
        EXPECT_LE(peak.held, decoderAllowanceMiB + 4 * ownPixelMiB(c)) << "MiB held at the peak";
        EXPECT_LE(peak.reserved, decoderAllowanceMiB + 4 * ownPixelMiB(c)) << "MiB reserved at the peak";
        if (c.kind != ImageKind::whole) {
            EXPECT_EQ(refusal, ConversationPastedImageAttachmentWriter::PasteImageError::Kind::invalidImageData);
            EXPECT_TRUE(written.empty());
            continue;
        }
        ASSERT_EQ(written.size(), 1u);
        const auto png = files.readRegularFile(written[0], 1 << 30, {});
        ASSERT_TRUE(png);
        const auto pasted = platform::Bitmap::decode(png.value().bytes);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(std::pair(pasted->width(), pasted->height()), *c.size);
        if (!c.pixels.empty()) {
            EXPECT_TRUE(pasted->pixels() == c.pixels) << "pixels differ";
        }
        fs::remove(written[0]);
    }
}

TEST_F(ImageEntryPointsTests, AnIconIsMadeOfAWholeImageOrRefusedWithinBounds)
{
    for (const auto& c : hostileImages()) {
        SCOPED_TRACE(c.name);
        const auto file = disk.write("icon." + c.extension, c.bytes);
        ConnectionIconImageEncoder::Result result;
        const auto start = EntryClock::now();
        const auto peak = peakMiBDuring([&] { result = ConnectionIconImageEncoder::dataURL(file); });
        EXPECT_LT(EntryClock::now() - start, std::chrono::seconds(2));
        EXPECT_LE(peak.held, decoderAllowanceMiB + 4 * ownPixelMiB(c)) << "MiB held at the peak";
        EXPECT_LE(peak.reserved, decoderAllowanceMiB + 4 * ownPixelMiB(c)) << "MiB reserved at the peak";
        if (c.kind != ImageKind::whole) {
            EXPECT_TRUE(std::holds_alternative<ConnectionIconImageEncoder::EncodingError>(result));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        const auto png = base64Decoded(std::string_view(std::get<std::string>(result)).substr(std::string_view("data:image/png;base64,").size()));
        const auto icon = platform::Bitmap::decode(png.value_or(""));
        ASSERT_TRUE(icon);
        EXPECT_EQ(std::max(icon->width(), icon->height()), std::min(128, std::max(c.size->first, c.size->second)));
    }
}

// The page decodes a previewed image itself; the client only tells an image from anything else by
// its header, so an image cut inside its pixels may be shown as the page's decoder shows it.
TEST_F(ImageEntryPointsTests, APreviewAnswersFromTheHeaderWithoutHoldingTheMainThread)
{
    auto cases = hostileImages();
    const auto large = platform::Bitmap::make(8192, 6144, std::vector<platform::Pixel>(8192u * 6144u, {10, 20, 30, 255}));
    cases.push_back({"PNG of 8192 × 6144", "png", large->pngImage()->data, ImageKind::whole, std::pair(8192, 6144), {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = disk.write("preview." + c.extension, c.bytes);
        const auto [answer, took] = preview(file);
        EXPECT_LT(took, mainThreadSlowdown * std::chrono::milliseconds(100)) << "the main thread was held";
        const bool previewable = c.extension != "tiff" && c.extension != "heic";
        if (c.kind == ImageKind::whole && previewable) {
            EXPECT_TRUE(answer.contains("dataUrl"));
        }
        if (c.kind == ImageKind::refusedByHeader || !previewable) {
            EXPECT_FALSE(answer.contains("dataUrl"));
        }
    }
}

} // namespace
} // namespace nuvlo::testing
