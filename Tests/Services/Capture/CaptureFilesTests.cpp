// The files every capture kind leaves and reads back: whatever the tool put at the path is read
// without blocking and within a bound, a tool that never exits is ended, and each capture's name is
// its own even when another capture or another client names a file in the same millisecond.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "Platform/Bitmap.h"
#include "Services/Capture/BrowserWindowCaptureService.h"
#include "Services/Capture/PerceptualHashService.h"
#include "Services/Capture/ScreenRegionCaptureService.h"
#include "Services/Capture/WindowCaptureService.h"
#include "Support/FakeCaptureTools.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using CaptureResult = WindowCaptureService::CaptureResult;

enum class CaptureKind { window, browserWindow, fallback, region };

const char* kindName(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::window: return "window";
    case CaptureKind::browserWindow: return "browser window";
    case CaptureKind::fallback: return "fallback";
    case CaptureKind::region: return "region";
    }
    return "";
}

constexpr CaptureKind everyKind[] = {CaptureKind::window, CaptureKind::browserWindow, CaptureKind::fallback, CaptureKind::region};

std::string shellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class CaptureFilesTests : public PlatformTest {
protected:
    CaptureFilesTests()
    {
        std::ofstream(outsidePNG, std::ios::binary) << platform::Bitmap::make(1, 1, {platform::Pixel{}})->pngImage()->data
                                                    << std::string(2000, '\0');
        platform.screenCapture->setOnScreenWindows(
            {{.ownerPID = 40, .name = "Inbox", .ownerName = "Google Chrome", .windowNumber = 7, .bounds = frame}});
    }

    // The capture of `kind`, with the tool (the script runner for the window kind) running `make`
    // on the path it was given, "$p".
    boost::asio::awaitable<CaptureResult> capture(CaptureKind kind, const std::string& make)
    {
        const auto toolBody = "for p; do :; done; " + make;
        switch (kind) {
        case CaptureKind::window:
            tools.scriptRunner("p=" + shellQuoted(folder / "capture_1.png") + "; mkdir -p " + shellQuoted(folder) + "; " + make +
                               "; echo \"Safari|Docs|com.apple.Safari|$p\"");
            return WindowCaptureService::shared().captureActiveWindow({});
        case CaptureKind::browserWindow:
            tools.screenCaptureTool(toolBody);
            return BrowserWindowCaptureService::capture({"Google Chrome", frame, std::nullopt});
        case CaptureKind::fallback:
            tools.scriptRunner("echo 'Finder|No Window|com.apple.finder|no_capture'");
            tools.screenCaptureTool(toolBody);
            return WindowCaptureService::shared().captureActiveWindow({});
        case CaptureKind::region:
            tools.screenCaptureTool(toolBody);
            return ScreenRegionCaptureService::shared().captureSelectedRegion();
        }
        throw std::logic_error("no such kind");
    }

    // Runs the capture to its end without moving virtual time: it must not wait for anything.
    CaptureResult atOnce(boost::asio::awaitable<CaptureResult> capture)
    {
        StartedTask<CaptureResult> task(std::move(capture));
        EXPECT_TRUE(env.runUntil([&] { return task.done(); }, 5s)) << "the capture is still waiting";
        return task.done() ? task.value() : CaptureResult{};
    }

    std::size_t itemsInFolder() const
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }

    const platform::Rect frame{{100, 50}, {800, 600}};
    const std::filesystem::path folder = env.home() / ".nuvlo/data/temp";
    const std::filesystem::path outsidePNG = env.home() / "outside.png";
    FakeCaptureTools tools{env.home()};
};

TEST_F(CaptureFilesTests, WhatIsNotABoundedRegularFileInTheFolderEndsTheCaptureAtOnce)
{
    const std::string fresh = "rm -rf \"$p\"; ";
    const auto pastLimit = std::to_string(100 * 1024 * 1024 + 1);
    // The error of each kind, or none for a capture that succeeds without an image hash.
    struct Expected {
        std::optional<std::string> window, browserWindow, fallback, region;
    };
    const std::string notFound = "Capture file not found at expected location";
    const std::string noFallback = "No window available to capture and fallback failed";
    const std::string unreadableWindow = "The captured window image could not be read";
    const std::string unreadableRegion = "The captured region could not be read";
    const Expected unreadable{notFound, unreadableWindow, noFallback, unreadableRegion};
    const struct {
        const char* name;
        std::string make;
        Expected expected;
    } cases[] = {
        {"a FIFO", fresh + "mkfifo \"$p\"", unreadable},
        {"a link to a FIFO beside it", fresh + "mkfifo \"$p.fifo\"; ln -s \"$(basename \"$p\").fifo\" \"$p\"", unreadable},
        {"a link to /dev/zero", fresh + "ln -s /dev/zero \"$p\"", unreadable},
        {"a link out of the folder", fresh + "ln -s " + shellQuoted(outsidePNG) + " \"$p\"", unreadable},
        {"a file past the limit", fresh + "truncate -s " + pastLimit + " \"$p\"", unreadable},
        {"a folder", fresh + "mkdir \"$p\"", unreadable},
        {"an empty file", fresh + ": > \"$p\"",
         {std::nullopt, "Screen recording permission likely denied: the captured window image was only 0 bytes.", noFallback,
          "Region selection canceled by user"}},
    };
    for (const auto kind : everyKind) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": " + testCase.name);
            env.fastForwardBy(1ms);
            const auto result = atOnce(capture(kind, testCase.make));
            const auto& expected = kind == CaptureKind::window          ? testCase.expected.window
                                   : kind == CaptureKind::browserWindow ? testCase.expected.browserWindow
                                   : kind == CaptureKind::fallback      ? testCase.expected.fallback
                                                                        : testCase.expected.region;
            EXPECT_EQ(result.success, !expected) << result.error.value_or("");
            EXPECT_EQ(result.perceptualHash, std::nullopt);
            if (expected) {
                EXPECT_TRUE(result.error && result.error->starts_with(*expected)) << result.error.value_or("(none)");
            }
        }
    }
    // A direct read of the hash takes the same bounded way.
    ASSERT_EQ(::mkfifo((env.home() / "hash.fifo").c_str(), 0600), 0);
    EXPECT_EQ(PerceptualHashService::differenceHash((env.home() / "hash.fifo").string()), std::nullopt);
    EXPECT_EQ(PerceptualHashService::differenceHash("/dev/zero"), std::nullopt);
}

TEST_F(CaptureFilesTests, AToolThatNeverExitsIsEndedAtItsBound)
{
    const auto pidFile = env.home() / "tool.pid";
    // The tool tells its process id once it runs, then waits for good.
    const auto hang = [&](const std::string& before) {
        return before + "echo $$ > " + shellQuoted(pidFile.string() + ".tmp") + "; mv " + shellQuoted(pidFile.string() + ".tmp") + " " +
               shellQuoted(pidFile) + "; exec sleep 1000";
    };
    const struct {
        CaptureKind kind;
        runtime::Duration bound;
        std::string error;
    } cases[] = {
        {CaptureKind::window, 10s, "AppleScript timed out after 10 seconds"},
        {CaptureKind::browserWindow, 10s, "screencapture timed out after 10 seconds"},
        {CaptureKind::fallback, 10s, "No window available to capture and fallback failed: screencapture timed out after 10 seconds"},
        {CaptureKind::region, 300s, "Failed to execute screen capture: screencapture timed out after 300 seconds"},
    };
    for (const bool ignoresTermination : {false, true}) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(kindName(testCase.kind)) + (ignoresTermination ? ", ignoring SIGTERM" : ""));
            std::filesystem::remove(pidFile);
            const auto body = hang(ignoresTermination ? "trap '' TERM; " : "");
            StartedTask<CaptureResult> task(capture(testCase.kind, body));
            ASSERT_TRUE(env.runUntil([&] { return std::filesystem::exists(pidFile); }));
            int tool = 0;
            std::ifstream(pidFile) >> tool;
            env.fastForwardBy(testCase.bound - 1ms);
            EXPECT_FALSE(task.done());
            env.fastForwardBy(1ms);
            if (ignoresTermination) {
                EXPECT_FALSE(env.runUntil([&] { return task.done(); }, 200ms));
                env.fastForwardBy(2s);
            }
            ASSERT_TRUE(env.runUntil([&] { return task.done(); }));
            EXPECT_EQ(task.value().error, testCase.error);
            EXPECT_FALSE(task.value().success);
            EXPECT_NE(::kill(tool, 0), 0) << "the tool's process is gone";
            if (testCase.kind != CaptureKind::window) {
                EXPECT_EQ(itemsInFolder(), 0u) << "the capture's own file is removed";
            }
        }
    }
}

TEST_F(CaptureFilesTests, EachCaptureWritesAndRemovesOnlyANameOfItsOwn)
{
    // The tool writes the path it was given into the file, so a file shows whose it is.
    const std::string writesItsName = "printf '%s' \"$p\" > \"$p\"; head -c 2000 /dev/zero >> \"$p\"";
    std::filesystem::create_directories(folder);
    const auto prefixOf = [](CaptureKind kind) {
        return kind == CaptureKind::browserWindow ? "browser_capture_" : kind == CaptureKind::fallback ? "fallback_capture_"
                                                                                                       : "region_capture_";
    };
    const auto ownBytes = [](const CaptureResult& result) {
        return result.imagePath && fileText(*result.imagePath).starts_with(*result.imagePath);
    };

    // Two writers in one millisecond: both captures run at once, on one unmoving clock.
    for (const auto kind : {CaptureKind::browserWindow, CaptureKind::fallback}) {
        SCOPED_TRACE(std::string(kindName(kind)) + ": two writers");
        StartedTask<CaptureResult> first(capture(kind, writesItsName));
        StartedTask<CaptureResult> second(capture(kind, writesItsName));
        ASSERT_TRUE(env.runUntil([&] { return first.done() && second.done(); }));
        ASSERT_TRUE(first.value().success && second.value().success) << first.value().error.value_or("")
                                                                     << second.value().error.value_or("");
        EXPECT_NE(first.value().imagePath, second.value().imagePath);
        EXPECT_TRUE(ownBytes(first.value()) && ownBytes(second.value()));
    }

    // Another client's item already has the name this millisecond gives.
    const auto linkTarget = env.home() / "target.txt";
    std::ofstream(linkTarget) << "target";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::function<bool(const std::filesystem::path&)> unchanged;
    } taken[] = {
        {"a file", [](const auto& path) { std::ofstream(path) << "other"; },
         [](const auto& path) { return fileText(path) == "other"; }},
        {"a link", [&](const auto& path) { std::filesystem::create_symlink(linkTarget, path); },
         [&](const auto& path) {
             return std::filesystem::is_symlink(path) && std::filesystem::read_symlink(path) == linkTarget &&
                    fileText(linkTarget) == "target";
         }},
        {"a dangling link", [&](const auto& path) { std::filesystem::create_symlink(env.home() / "gone", path); },
         [&](const auto& path) { return std::filesystem::is_symlink(path) && !std::filesystem::exists(env.home() / "gone"); }},
        {"a folder", [](const auto& path) { std::filesystem::create_directory(path); },
         [](const auto& path) { return std::filesystem::is_directory(path) && std::filesystem::is_empty(path); }},
        {"a FIFO", [](const auto& path) { ::mkfifo(path.c_str(), 0600); },
         [](const auto& path) { return std::filesystem::is_fifo(std::filesystem::symlink_status(path)); }},
    };
    for (const auto kind : {CaptureKind::browserWindow, CaptureKind::fallback, CaptureKind::region}) {
        for (const auto& item : taken) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": the name is taken by " + item.name);
            env.fastForwardBy(1ms);
            const auto takenPath = folder / (prefixOf(kind) + std::to_string(WindowCaptureService::captureMilliseconds()) + ".png");
            item.make(takenPath);
            const auto result = atOnce(capture(kind, writesItsName));
            ASSERT_TRUE(result.success) << result.error.value_or("");
            EXPECT_NE(*result.imagePath, takenPath.string());
            EXPECT_TRUE(result.imagePath->starts_with(folder.string() + "/" + prefixOf(kind))) << *result.imagePath;
            EXPECT_TRUE(ownBytes(result));
            EXPECT_TRUE(item.unchanged(takenPath));
        }
    }

    // A cancelled region capture removes its own file alone, not the other client's.
    env.fastForwardBy(1ms);
    const auto others = folder / ("region_capture_" + std::to_string(WindowCaptureService::captureMilliseconds()) + ".png");
    std::ofstream(others) << "other";
    const auto before = itemsInFolder();
    EXPECT_EQ(atOnce(capture(CaptureKind::region, "echo partial > \"$p\"; exit 1")),
              CaptureResult::failure("Region selection canceled by user"));
    EXPECT_EQ(fileText(others), "other");
    EXPECT_EQ(itemsInFolder(), before);
}

} // namespace
} // namespace nuvlo::testing
