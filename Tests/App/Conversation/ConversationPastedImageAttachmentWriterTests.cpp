// Pasted images from pages stored as PNG files: which data URLs are refused before anything is
// written, where the files go and how they are named.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stop_token>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "Platform/Bitmap.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Support/Base64.h"
#include "Support/SpecialFiles.h"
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

    files.injectFault(folder, platform::headless::FileOperation::write);
    EXPECT_THROW(Writer::writePastedImageDataURLs({"data:image/png;base64," + base64Encoded(kPastedPNG)}, "task_paste",
                                                  files, kPasteDate, folder),
                 std::system_error);
}

// The system's temporary folder is `folder` while it lives.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const fs::path& folder)
    {
        if (const char* before = std::getenv("TMPDIR"))
            before_ = before;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (before_)
            ::setenv("TMPDIR", before_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> before_;
};

struct stat linkStatus(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST_F(ConversationPastedImageAttachmentWriterTests, PastesGoToAFolderOfTheUsersAloneNeverToOneAnotherMadeFirst)
{
    const std::vector<std::string> paste{"data:image/png;base64," + base64Encoded(kPastedPNG)};
    const auto shared = disk / "shared-tmp";
    const auto elsewhere = disk / "elsewhere";
    fs::create_directories(elsewhere);
    const auto own = shared / ("Nuvlo-" + std::to_string(::geteuid()));
    TemporaryFolderOverride temporary(shared);
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> premade{
        {"another owner's", [](const fs::path& p) { fs::create_directory(p); ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0); }},
        {"open to all", [](const fs::path& p) { fs::create_directory(p); fs::permissions(p, fs::perms(0777)); }},
        {"a link", [&elsewhere](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); }},
    };
    for (const auto& c : premade) {
        fs::remove_all(shared);
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        c.make(shared / "Nuvlo");
        const auto written = Writer::writePastedImageDataURLs(paste, "board_paste", files, kPasteDate, std::nullopt);
        ASSERT_EQ(written.size(), 1u) << c.what;
        EXPECT_EQ(written[0].parent_path(), own / "conversation-paste") << c.what;
        EXPECT_EQ(linkStatus(own).st_mode & 07777, 0700u) << c.what;
        EXPECT_EQ(linkStatus(own).st_uid, ::geteuid()) << c.what;
        EXPECT_EQ(linkStatus(written[0]).st_mode & 07777, 0600u) << c.what;
        EXPECT_TRUE(fs::is_empty(shared / "Nuvlo")) << c.what << ": nothing written there";
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;

        // The user's own name made first by someone else, or opened up: nothing is written at all.
        fs::remove_all(own);
        c.make(own);
        EXPECT_THROW(Writer::writePastedImageDataURLs(paste, "board_paste", files, kPasteDate, std::nullopt), std::system_error)
            << c.what;
        EXPECT_TRUE(fs::is_empty(own)) << c.what;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
        fs::remove_all(own);
    }

    // A name something already has is left to it, never written through, a link least of all.
    fs::create_directories(own / "conversation-paste");
    fs::permissions(own, fs::perms(0700));
    const auto name = own / "conversation-paste/board_paste_20240305_141502_087_1.png";
    fs::create_symlink(elsewhere / "target.png", name);
    const auto next = own / "conversation-paste/board_paste_20240305_141502_087_2.png";
    EXPECT_EQ(Writer::writePastedImageDataURLs(paste, "board_paste", files, kPasteDate, std::nullopt), std::vector<fs::path>{next});
    EXPECT_TRUE(S_ISLNK(linkStatus(name).st_mode));
    EXPECT_TRUE(S_ISREG(linkStatus(next).st_mode));
    EXPECT_EQ(linkStatus(next).st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A temporary folder of the user's alone keeps the plain name.
    const auto mine = disk / "my-tmp";
    fs::create_directory(mine);
    fs::permissions(mine, fs::perms(0700));
    TemporaryFolderOverride personal(mine);
    EXPECT_EQ(Writer::defaultDirectory(files), mine / "Nuvlo" / "conversation-paste");
    EXPECT_EQ(linkStatus(mine / "Nuvlo").st_mode & 07777, 0700u);
}

// A one-colour PNG of `side` × `side` pixels as a page pastes it.
std::string pastedColour(platform::Pixel colour, int side = 1)
{
    const auto bitmap = platform::Bitmap::make(side, side, std::vector<platform::Pixel>(std::size_t(side) * side, colour));
    return "data:image/png;base64," + base64Encoded(bitmap->pngImage()->data);
}

// The colour of the written image's first pixel; none when it is no image.
std::optional<platform::Pixel> colourOf(const fs::path& file)
{
    platform::headless::HeadlessFileSystem files;
    auto bytes = files.readFile(file);
    auto bitmap = bytes ? platform::Bitmap::decode(std::move(bytes.value())) : std::nullopt;
    return bitmap ? std::optional(bitmap->pixel(0, 0)) : std::nullopt;
}

const platform::Pixel kRed{255, 0, 0};
const platform::Pixel kBlue{0, 0, 255};

// Names are claimed by the call that writes them: whatever has a name keeps it, and the paste takes
// the next number.
TEST_F(ConversationPastedImageAttachmentWriterTests, APasteTakesTheNextNameNothingHas)
{
    struct Taken {
        std::string what;
        std::function<void(const fs::path&)> make;
    };
    std::vector<Taken> taken{
        {"nothing", [](const fs::path&) {}},
        {"another paste's file", [](const fs::path& p) { std::ofstream(p) << "theirs"; }},
        {"a link to a file", [this](const fs::path& p) { std::ofstream(disk / "linked") << "linked"; fs::create_symlink(disk / "linked", p); }},
        {"a dangling link", [this](const fs::path& p) { fs::create_symlink(disk / "absent", p); }},
    };
    for (auto& special : specialFiles())
        taken.push_back({special.kind, special.make});
    for (const auto& c : taken) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::remove_all(disk / "linked");
        fs::create_directories(folder);
        const auto first = folder / "board_paste_20240305_141502_087_1.png";
        c.make(first);
        const bool free = c.what == "nothing";
        const auto written = Writer::writePastedImageDataURLs({pastedColour(kRed), pastedColour(kBlue)}, "board_paste", files,
                                                              kPasteDate, folder);
        const std::vector<fs::path> expected = free ? std::vector<fs::path>{first, folder / "board_paste_20240305_141502_087_2.png"}
                                                    : std::vector<fs::path>{folder / "board_paste_20240305_141502_087_2.png",
                                                                            folder / "board_paste_20240305_141502_087_3.png"};
        ASSERT_EQ(written, expected);
        EXPECT_EQ(colourOf(written[0]), kRed);
        EXPECT_EQ(colourOf(written[1]), kBlue);
        if (c.what == "another paste's file") {
            EXPECT_EQ(files.readFile(first).value(), "theirs");
        }
        if (c.what == "a link to a file") {
            EXPECT_TRUE(fs::is_symlink(first));
            EXPECT_EQ(files.readFile(disk / "linked").value(), "linked");
        }
        if (!free) {
            EXPECT_NE(fs::symlink_status(first).type(), fs::file_type::not_found) << "left as it was";
        }
    }
}

// Two windows (or two clients) pasting in the same millisecond write a file each.
TEST_F(ConversationPastedImageAttachmentWriterTests, TwoPastesInOneMillisecondKeepTheirOwnFiles)
{
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(folder);
        std::vector<fs::path> red;
        std::vector<fs::path> blue;
        std::thread other([&] {
            platform::headless::HeadlessFileSystem own;
            blue = Writer::writePastedImageDataURLs(std::vector<std::string>(5, pastedColour(kBlue)), "board_paste", own,
                                                    kPasteDate, folder);
        });
        red = Writer::writePastedImageDataURLs(std::vector<std::string>(5, pastedColour(kRed)), "board_paste", files,
                                               kPasteDate, folder);
        other.join();
        std::set<fs::path> all(red.begin(), red.end());
        all.insert(blue.begin(), blue.end());
        EXPECT_EQ(all.size(), 10u) << "round " << round;
        for (const auto& file : red) {
            EXPECT_EQ(colourOf(file), kRed) << file;
        }
        for (const auto& file : blue) {
            EXPECT_EQ(colourOf(file), kBlue) << file;
        }
    }
}

// A paste that fails or is cancelled part way removes the files it made, and nothing of another's.
TEST_F(ConversationPastedImageAttachmentWriterTests, AFailedOrCancelledPasteRemovesOnlyItsOwnFiles)
{
    fs::create_directories(folder);
    const auto theirs = folder / "board_paste_20240305_141502_087_1.png";
    std::ofstream(theirs) << "theirs";
    files.injectFault(folder / "board_paste_20240305_141502_087_4.png", platform::headless::FileOperation::write);
    EXPECT_THROW(Writer::writePastedImageDataURLs(std::vector<std::string>(3, pastedColour(kRed)), "board_paste", files,
                                                  kPasteDate, folder),
                 std::system_error);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), {}), std::vector<fs::path>{theirs});
    EXPECT_EQ(files.readFile(theirs).value(), "theirs");

    std::stop_source stop;
    stop.request_stop();
    try {
        Writer::writePastedImageDataURLs({pastedColour(kRed)}, "board_paste", files, kPasteDate, folder, stop.get_token());
        ADD_FAILURE() << "a cancelled paste writes nothing";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::operation_canceled);
    }
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), {}), std::vector<fs::path>{theirs});
}

} // namespace
} // namespace nuvlo::testing
