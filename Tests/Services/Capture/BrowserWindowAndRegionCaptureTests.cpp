// The capture of a window named by owner, frame and title, and of a region the user drags out.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include <fmt/format.h>

#include "Platform/Bitmap.h"
#include "Services/Capture/BrowserWindowCaptureService.h"
#include "Services/Capture/ScreenRegionCaptureService.h"
#include "Support/FakeCaptureTools.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using CaptureResult = WindowCaptureService::CaptureResult;
using MatchOutcome = BrowserWindowCaptureService::MatchOutcome;
using MatchKind = MatchOutcome::Kind;

platform::OnScreenWindow chromeWindow(std::uint32_t number, platform::Rect bounds, std::optional<std::string> title,
                                      int layer = 0)
{
    return {.ownerPID = 40, .name = std::move(title), .ownerName = "Google Chrome", .windowNumber = number, .layer = layer,
            .bounds = bounds};
}

class BrowserWindowAndRegionCaptureTests : public PlatformTest {
protected:
    CaptureResult await(boost::asio::awaitable<CaptureResult> capture)
    {
        StartedTask<CaptureResult> task(std::move(capture));
        EXPECT_TRUE(env.runUntil([&] { return task.done(); }));
        return task.done() ? task.value() : CaptureResult{};
    }

    // A stand-in tool that writes `bytes` bytes (a real PNG when 0) to its last argument.
    void toolWrites(std::size_t bytes)
    {
        const auto fixture = env.home() / "fixture.png";
        if (bytes == 0)
            std::ofstream(fixture, std::ios::binary) << platform::Bitmap::make(1, 1, {platform::Pixel{}})->pngImage()->data
                                                     << std::string(2000, '\0');
        else
            std::ofstream(fixture, std::ios::binary) << std::string(bytes, 'x');
        tools.screenCaptureTool("for last; do :; done; cp '" + fixture.string() + "' \"$last\"");
    }

    const platform::Rect frame{{100, 50}, {800, 600}};
    FakeCaptureTools tools{env.home()};
};

TEST_F(BrowserWindowAndRegionCaptureTests, WindowsMatchByOwnerLayerFrameAndThenTitle)
{
    const BrowserWindowCaptureTarget target{"google chrome", frame, "  Inbox "};
    const BrowserWindowCaptureTarget untitled{"Google Chrome", frame, " "};
    const auto near = chromeWindow(1, {{106, 44}, {794, 606}}, "Inbox - Mail");
    const auto twin = chromeWindow(2, frame, "Calendar");
    const struct {
        const char* name;
        BrowserWindowCaptureTarget target;
        std::vector<platform::OnScreenWindow> candidates;
        MatchOutcome expected;
    } cases[] = {
        {"6 points off in every value", target, {near}, {MatchKind::matched, near, 1}},
        {"7 points off in x", target, {chromeWindow(3, {{107, 50}, {800, 600}}, "Inbox")}, {}},
        {"7 points off in height", target, {chromeWindow(3, {{100, 50}, {800, 607}}, "Inbox")}, {}},
        {"another owner", target, {{.ownerName = "Safari", .bounds = frame}}, {}},
        {"a panel above the window", target, {chromeWindow(4, frame, "Inbox", 3)}, {}},
        {"the title breaks the tie", target, {twin, near}, {MatchKind::matched, near, 1}},
        {"equal titles", target, {near, chromeWindow(5, frame, "INBOX")}, {MatchKind::ambiguous, std::nullopt, 2}},
        {"no title matches", target, {twin, chromeWindow(6, frame, std::nullopt)}, {MatchKind::ambiguous, std::nullopt, 2}},
        {"a blank title is no title", untitled, {twin, near}, {MatchKind::ambiguous, std::nullopt, 2}},
        {"no windows", target, {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(BrowserWindowCaptureService::match(testCase.target, testCase.candidates), testCase.expected);
    }
}

TEST_F(BrowserWindowAndRegionCaptureTests, TheMatchedWindowIsCapturedAloneByItsNumber)
{
    platform.screenCapture->setOnScreenWindows({chromeWindow(77, frame, "Inbox")});
    platform.workspace->setRunningApplications({{.processIdentifier = 40, .bundleIdentifier = "com.google.Chrome"}});
    toolWrites(0);
    const auto result = await(BrowserWindowCaptureService::capture({"Google Chrome", frame, std::nullopt}));
    ASSERT_TRUE(result.success) << result.error.value_or("");
    EXPECT_EQ(result.appName, "Google Chrome");
    EXPECT_EQ(result.windowTitle, "Inbox");
    EXPECT_EQ(result.bundleIdentifier, "com.google.Chrome");
    EXPECT_TRUE(result.imagePath->starts_with((env.home() / ".nuvlo/data/temp/browser_capture_").string()));
    EXPECT_EQ(tools.lastScreenCaptureToolArguments(), "-x -o -l 77 " + *result.imagePath);
    EXPECT_EQ(result.perceptualHash, "0000000000000000");
}

TEST_F(BrowserWindowAndRegionCaptureTests, FailedWindowCapturesNameTheirReason)
{
    const BrowserWindowCaptureTarget target{"Google Chrome", frame, "Inbox"};
    EXPECT_EQ(await(BrowserWindowCaptureService::capture(target)),
              CaptureResult::failure(
                  "The Nuvlo automation window was not found on screen. It may be minimized or on another Space.",
                  "Google Chrome", "Inbox"));
    platform.screenCapture->setOnScreenWindows({chromeWindow(1, frame, "Inbox"), chromeWindow(2, frame, "Inbox")});
    EXPECT_EQ(await(BrowserWindowCaptureService::capture(target)).error,
              "2 Google Chrome windows share the automation window's frame, so the correct one could not be chosen.");

    platform.screenCapture->setOnScreenWindows({chromeWindow(1, frame, "Inbox")});
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"echo 'could not create image from window' >&2; exit 1", "screencapture failed: could not create image from window"},
        {"exit 3", "screencapture exited with status 3"},
        // Its error text keeps its first 64 KiB; its output, which nothing reads, is not piped.
        {"head -c 1000000 /dev/zero | tr '\\0' e >&2; exit 1",
         "screencapture failed: " + std::string(65536, 'e') + " … (cut after 65536 bytes)"},
        {"[ \"$(readlink /proc/$$/fd/1)\" = /dev/null ] && echo 'output to the null device' >&2; exit 1",
         "screencapture failed: output to the null device"},
    };
    for (const auto& testCase : cases) {
        tools.screenCaptureTool(testCase.body);
        EXPECT_EQ(await(BrowserWindowCaptureService::capture(target)).error, testCase.error);
    }
    toolWrites(999);
    const auto small = await(BrowserWindowCaptureService::capture(target));
    EXPECT_EQ(small, CaptureResult::failure(
                         "Screen recording permission likely denied: the captured window image was only 999 bytes.",
                         "Google Chrome", "Inbox"));
}

TEST_F(BrowserWindowAndRegionCaptureTests, ARegionIsSelectedInteractivelyAndACancelLeavesNoFile)
{
    toolWrites(150);
    auto& service = ScreenRegionCaptureService::shared();
    const auto result = await(service.captureSelectedRegion());
    ASSERT_TRUE(result.success) << result.error.value_or("");
    EXPECT_EQ(result.appName, "Screen Region");
    EXPECT_EQ(result.windowTitle, "Selected Region");
    EXPECT_EQ(result.perceptualHash, std::nullopt);
    EXPECT_EQ(tools.lastScreenCaptureToolArguments(), "-i -s -x " + *result.imagePath);

    // Escape: the tool has begun its file and exits with 1. A new moment names a new file.
    env.fastForwardBy(1ms);
    tools.screenCaptureTool("for last; do :; done; echo partial > \"$last\"; exit 1");
    EXPECT_EQ(await(service.captureSelectedRegion()), CaptureResult::failure("Region selection canceled by user"));
    const auto folder = env.home() / ".nuvlo/data/temp";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().filename().string().starts_with("region_capture_") ? 1 : 0;
    EXPECT_EQ(files, 1u);

    toolWrites(99);
    EXPECT_EQ(await(service.captureSelectedRegion()),
              CaptureResult::failure("Capture file too small - possible permission issue"));
}

TEST_F(BrowserWindowAndRegionCaptureTests, ASecondRegionRequestWhileOneRunsIsRefusedAtOnce)
{
    // The user is still choosing a region until the test ends the tool.
    const auto pidFile = env.home() / "tool.pid";
    tools.screenCaptureTool("echo $$ > '" + pidFile.string() + ".tmp'; mv '" + pidFile.string() + ".tmp' '" +
                            pidFile.string() + "'; exec sleep 1000");
    auto& service = ScreenRegionCaptureService::shared();
    StartedTask<CaptureResult> first(service.captureSelectedRegion());
    ASSERT_TRUE(env.runUntil([&] { return std::filesystem::exists(pidFile); }));
    EXPECT_EQ(await(service.captureSelectedRegion()), CaptureResult::failure("Capture already in progress"));
    EXPECT_FALSE(first.done());
    int tool = 0;
    std::ifstream(pidFile) >> tool;
    ::kill(tool, SIGKILL);
    ASSERT_TRUE(env.runUntil([&] { return first.done(); }));
    EXPECT_EQ(first.value(), CaptureResult::failure("Region selection canceled by user"));
}

// Window captures named by the same millisecond: each takes a name of its own, whatever already
// has the first one, and a failed capture removes only the file it made.
TEST_F(BrowserWindowAndRegionCaptureTests, WindowCapturesInOneMillisecondTakeNamesOfTheirOwn)
{
    platform.screenCapture->setOnScreenWindows({chromeWindow(77, frame, "Inbox")});
    const BrowserWindowCaptureTarget target{"Google Chrome", frame, std::nullopt};
    // Each capture's file holds its own path first.
    tools.screenCaptureTool("for last; do :; done; { printf '%s' \"$last\"; head -c 1500 /dev/zero; } > \"$last\"");
    const auto folder = env.home() / ".nuvlo/data/temp";
    const auto first = folder / fmt::format("browser_capture_{}.png", WindowCaptureService::captureMilliseconds());
    const auto ownBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return bytes.starts_with(path) && bytes.size() == path.size() + 1500;
    };
    const auto theirs = env.home() / "theirs.png";
    const struct {
        const char* name;
        std::function<void()> take; // what has the first name before the capture
        std::function<bool()> untouched;
    } cases[] = {
        {"another capture in the same millisecond", [] {}, [] { return true; }},
        {"a file", [&] { std::ofstream(first) << "theirs"; },
         [&] {
             std::ifstream in(first);
             return std::string((std::istreambuf_iterator<char>(in)), {}) == "theirs";
         }},
        {"a link to another file", [&] {
             std::ofstream(theirs) << "theirs";
             std::filesystem::create_symlink(theirs, first);
         },
         [&] {
             std::ifstream in(theirs);
             return std::filesystem::is_symlink(first) && std::string((std::istreambuf_iterator<char>(in)), {}) == "theirs";
         }},
        {"a dangling link", [&] { std::filesystem::create_symlink(folder / "nowhere", first); },
         [&] { return std::filesystem::is_symlink(first) && !std::filesystem::exists(folder / "nowhere"); }},
        {"a folder", [&] { std::filesystem::create_directories(first); },
         [&] { return std::filesystem::is_directory(first) && std::filesystem::is_empty(first); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0); },
         [&] { return std::filesystem::is_fifo(first); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> made;
        if (std::string_view(testCase.name).starts_with("another")) {
            const auto earlier = await(BrowserWindowCaptureService::capture(target));
            ASSERT_TRUE(earlier.success) << earlier.error.value_or("");
            made.push_back(*earlier.imagePath);
        } else {
            testCase.take();
        }
        const auto result = await(BrowserWindowCaptureService::capture(target));
        ASSERT_TRUE(result.success) << result.error.value_or("");
        made.push_back(*result.imagePath);
        EXPECT_EQ(made.back(), (folder / fmt::format("browser_capture_{}_2.png", WindowCaptureService::captureMilliseconds())).string());
        for (const auto& path : made)
            EXPECT_TRUE(ownBytes(path)) << path;
        EXPECT_TRUE(testCase.untouched()) << "what had the name is as it was";
    }

    // A capture that fails removes its own file and nothing else.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(first) << "theirs";
    tools.screenCaptureTool("exit 3");
    EXPECT_EQ(await(BrowserWindowCaptureService::capture(target)).error, "screencapture exited with status 3");
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector{first});
}

} // namespace
} // namespace nuvlo::testing
