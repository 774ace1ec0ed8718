// Pasted images from pages stored as PNG files: which data URLs are refused before anything is
// written, where the files go and how they are named.
#include <gtest/gtest.h>

#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Support/Base64.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using Writer = ConversationPastedImageAttachmentWriter;
using Kind = Writer::PasteImageError::Kind;

// A valid PNG of 1 × 1 pixel, 70 bytes.
const std::string kPastedPNG =
    *base64Decoded("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");

// 14:15:02.087 UTC on 5 March 2024.
const Writer::Date kPasteDate = Writer::Date(std::chrono::milliseconds(1709648102087));

class ConversationPastedImageAttachmentWriterTests : public ::testing::Test {
protected:
    std::optional<Kind> refusal(const std::vector<std::string>& dataURLs)
    {
        try {
            Writer::writePastedImageDataURLs(dataURLs, "board_paste", files, kPasteDate, folder);
        } catch (const Writer::PasteImageError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    platform::headless::HeadlessFileSystem files;
    TemporaryDirectory disk;
    fs::path folder = disk / "paste";
};

TEST_F(ConversationPastedImageAttachmentWriterTests, InvalidPastesAreRefusedBeforeAnythingIsWritten)
{
    const auto png = "data:image/png;base64," + base64Encoded(kPastedPNG);
    const std::string atLimit(Writer::maximumImageBytes, 'x');
    auto brokenLine = base64Encoded(kPastedPNG);
    brokenLine[8] = '\n';
    struct Case {
        std::string what;
        std::vector<std::string> dataURLs;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"eleven invalid ones", std::vector<std::string>(11, "nonsense"), Kind::tooManyImages},
        {"no comma", {png, "data:image/png;base64"}, Kind::invalidImageData},
        {"no base64 marker", {"data:image/png,AAAA"}, Kind::invalidImageData},
        {"the marker in another case", {"data:image/png;BASE64," + base64Encoded(kPastedPNG)}, Kind::invalidImageData},
        {"empty after decoding", {"data:image/png;base64,"}, Kind::invalidImageData},
        {"a line break", {"data:image/png;base64," + brokenLine}, Kind::invalidImageData},
        {"not an image", {png, "data:image/png;base64," + base64Encoded("plain text")}, Kind::invalidImageData},
        {"one byte over 20 MiB", {"data:image/png;base64," + base64Encoded(atLimit + "x")}, Kind::imageTooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.dataURLs), c.kind) << c.what;
    EXPECT_EQ(refusal({"data:image/png;base64," + base64Encoded(atLimit)}), Kind::invalidImageData)
        << "exactly 20 MiB passes the size check and fails only as no image";
    EXPECT_FALSE(fs::exists(folder)) << "nothing touched the disk";
    EXPECT_STREQ(Writer::PasteImageError(Kind::imageTooLarge).what(), "Each pasted image must be 20 MiB or smaller.");
    EXPECT_STREQ(Writer::PasteImageError(Kind::tooManyImages).what(), "Paste at most 10 images at once.");
}

TEST_F(ConversationPastedImageAttachmentWriterTests, EachImageBecomesAPNGNamedByTheCallsUTCTime)
{
    const auto written = Writer::writePastedImageDataURLs(
        {"data:image/jpeg;base64," + base64Encoded(kPastedPNG), "data:image/png;base64," + base64Encoded(kPastedPNG)},
        "board_paste", files, kPasteDate, folder);
    EXPECT_EQ(written, (std::vector<fs::path>{folder / "board_paste_20240305_141502_087_1.png",
                                              folder / "board_paste_20240305_141502_087_2.png"}));
    for (const auto& file : written) {
        const auto bytes = files.readFile(file);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes.value().substr(0, 8), kPastedPNG.substr(0, 8)) << "written as PNG whatever the header said";
    }
    EXPECT_TRUE(Writer::writePastedImageDataURLs({}, "x", files, kPasteDate, disk / "never").empty());
    EXPECT_FALSE(fs::exists(disk / "never"));
    EXPECT_EQ(Writer::defaultDirectory().filename(), "conversation-paste");
    EXPECT_EQ(Writer::defaultDirectory().parent_path().filename(), "Nuvlo");

    files.injectFault(folder, platform::headless::FileOperation::write);
    EXPECT_THROW(Writer::writePastedImageDataURLs({"data:image/png;base64," + base64Encoded(kPastedPNG)}, "task_paste",
                                                  files, kPasteDate, folder),
                 std::system_error);
}

} // namespace
} // namespace nuvlo::testing
