// The active-window capture: the script it builds, the exclusion set, the answer line's parse and
// the switch to the in-process interpreter once the command-line runner was refused.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Platform/Bitmap.h"
#include "Services/Capture/WindowCaptureService.h"
#include "Support/FakeCaptureTools.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using CaptureResult = WindowCaptureService::CaptureResult;

constexpr auto permissionText =
    "Screen recording permission required. Please grant permission in System Settings and restart the app.";

class WindowCaptureServiceTests : public PlatformTest {
protected:
    WindowCaptureServiceTests()
    {
        const auto image = platform::Bitmap::make(1, 1, {platform::Pixel{}})->pngImage();
        std::ofstream(png, std::ios::binary) << image->data;
    }

    CaptureResult await(boost::asio::awaitable<CaptureResult> capture)
    {
        StartedTask<CaptureResult> task(std::move(capture));
        EXPECT_TRUE(env.runUntil([&] { return task.done(); }));
        return task.done() ? task.value() : CaptureResult{};
    }

    static CaptureResult record(std::string app, std::string title, std::optional<std::string> identifier,
                                std::optional<std::string> error)
    {
        CaptureResult result;
        result.appName = std::move(app);
        result.windowTitle = std::move(title);
        result.bundleIdentifier = std::move(identifier);
        result.error = std::move(error);
        return result;
    }
    CaptureResult captured(std::string title, std::optional<std::string> identifier) const
    {
        auto result = record("Safari", std::move(title), std::move(identifier), std::nullopt);
        result.success = true;
        result.imagePath = png;
        result.perceptualHash = "0000000000000000";
        return result;
    }

    const std::string png = (env.home() / "shot.png").string();
    FakeCaptureTools tools{env.home()};
};

TEST_F(WindowCaptureServiceTests, TheScriptListsTheExclusionsSortedAndQuoted)
{
    const auto script = WindowCaptureService::makeAppleScript({"org.b\\x", "Com.A\"q", "com.c"});
    EXPECT_NE(script.find(R"(set excludedBundleIDs to {"Com.A\"q", "com.c", "org.b\\x"})"), std::string::npos);
    EXPECT_EQ(script.find("__EXCLUDED_BUNDLE_IDS__"), std::string::npos);
    EXPECT_NE(WindowCaptureService::makeAppleScript({}).find("set excludedBundleIDs to {}\n"), std::string::npos);
}

TEST_F(WindowCaptureServiceTests, OnlyTheAutomaticCaptureExcludesItsApplicationsOnceEach)
{
    // White space in Unicode's sense: no-break and ideographic spaces, line and paragraph separators.
    const std::vector<std::string> raw{"  com.Secret.App\n", "com.secret.app", "   ", "com.chat.app.Helper (GPU)", "com.chat.app",
                                       "\u00a0org.example.Mail\u3000", "\u2028\u2029\u0085"};
    EXPECT_EQ(WindowCaptureService::automaticCaptureExcludedBundleIDs("automatic activity capture", raw),
              (std::vector<std::string>{"com.Secret.App", "com.chat.app", "org.example.Mail"}));
    for (const auto* reason : {"Automatic Activity Capture", "agent task", ""})
        EXPECT_TRUE(WindowCaptureService::automaticCaptureExcludedBundleIDs(reason, raw).empty()) << reason;
}

TEST_F(WindowCaptureServiceTests, ALongExclusionListIsCleanedInLinearTime)
{
    for (const std::size_t count : {10'000u, 100'000u}) {
        SCOPED_TRACE(count);
        // Every identifier twice, the second time upper-cased and as its helper's.
        std::vector<std::string> raw;
        for (std::size_t index = 0; index < count / 2; ++index)
            raw.push_back("com.example.app" + std::to_string(index));
        for (std::size_t index = 0; index < count / 2; ++index)
            raw.push_back("COM.EXAMPLE.APP" + std::to_string(index) + ".helper");
        const auto started = std::chrono::steady_clock::now();
        const auto excluded = WindowCaptureService::automaticCaptureExcludedBundleIDs("automatic activity capture", raw);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        raw.resize(count / 2);
        EXPECT_EQ(excluded, raw);
    }
}

TEST_F(WindowCaptureServiceTests, AnswerLinesBecomeResults)
{
    auto skipped = record("Slack", "", "com.tinyspeck.slackmacgap", "excluded_app");
    skipped.policySkipped = true;
    const struct {
        std::string line;
        CaptureResult expected;
        bool opensPrivacyPane = false;
    } cases[] = {
        {"Safari|Docs ⎮ Home|com.apple.Safari|" + png, captured("Docs ⎮ Home", "com.apple.Safari")},
        {"Safari|Docs||" + png, captured("Docs", std::nullopt)},
        {"Safari|Docs|com.apple.Safari", record("Unknown", "Unknown", std::nullopt, "Invalid AppleScript output format")},
        {"Slack||com.tinyspeck.slackmacgap|policy_skip:excluded_app", skipped},
        {"Slack|T||policy_skip:excluded_app", record("Slack", "T", std::nullopt, "Capture file not found at expected location")},
        {"A|T|id|", record("A", "T", "id", "Capture file not found at expected location")},
        {"A|T|id|/nowhere/capture.png", record("A", "T", "id", "Capture file not found at expected location")},
        {"A|T|id|error: screencapture failed: a|b", record("A", "T", "id", " screencapture failed: a|b")},
        {"A|T|id|error: screen recording permission likely denied - captured file too small (12 bytes)",
         record("A", "T", "id", permissionText), true},
        {"A|T|id|error: Not AUTHORIZATION", record("A", "T", "id", permissionText), true},
    };
    auto& workspace = *platform.workspace;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        const auto opened = workspace.openedURLs().size();
        EXPECT_EQ(await(WindowCaptureService::parseAppleScriptOutput(testCase.line)), testCase.expected);
        EXPECT_EQ(workspace.openedURLs().size(), opened + (testCase.opensPrivacyPane ? 1 : 0));
    }
    EXPECT_EQ(workspace.openedURLs().back(), "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
}

TEST_F(WindowCaptureServiceTests, AWindowlessApplicationFallsBackToTheWholeScreen)
{
    tools.screenCaptureTool("cp '" + png + "' \"$2\"");
    const auto result = await(WindowCaptureService::parseAppleScriptOutput("Finder|No Window|com.apple.finder|no_capture"));
    ASSERT_TRUE(result.success) << result.error.value_or("");
    EXPECT_EQ(result.windowTitle, "No Window");
    const auto folder = (env.home() / ".nuvlo/data/temp/fallback_capture_").string();
    EXPECT_TRUE(result.imagePath->starts_with(folder)) << *result.imagePath;
    EXPECT_EQ(tools.lastScreenCaptureToolArguments(), "-x " + *result.imagePath);
    EXPECT_EQ(result.perceptualHash, "0000000000000000");

    tools.screenCaptureTool("exit 1");
    EXPECT_EQ(await(WindowCaptureService::parseAppleScriptOutput("Finder|No Window|com.apple.finder|no_capture")),
              record("Finder", "No Window", "com.apple.finder", "No window available to capture and fallback failed"));
}

TEST_F(WindowCaptureServiceTests, ARefusedRunnerHandsEveryLaterCaptureToTheInterpreter)
{
    tools.scriptRunner("echo 'System Events got an error: Not authorised (-1743)' >&2; exit 1");
    auto& interpreter = *platform.scriptInterpreter;
    interpreter.scriptResults({{"Safari|Docs|com.apple.Safari|" + png, std::nullopt},
                               {std::nullopt, boost::json::object{{"NSAppleScriptErrorNumber", -1728}}},
                               {std::nullopt, std::nullopt}});
    auto& service = WindowCaptureService::shared();
    EXPECT_EQ(await(service.captureActiveWindow({"com.x"})), captured("Docs", "com.apple.Safari"));
    EXPECT_EQ(await(service.captureActiveWindow({})),
              CaptureResult::failure(R"(AppleScript execution failed: {"NSAppleScriptErrorNumber":-1728})"));
    EXPECT_EQ(await(service.captureActiveWindow({})), CaptureResult::failure("AppleScript returned no output"));
    EXPECT_EQ(tools.scriptRunnerRuns(), 1);
    ASSERT_EQ(interpreter.sourcesRun().size(), 3u);
    EXPECT_NE(interpreter.sourcesRun()[0].find(R"({"com.x"})"), std::string::npos);
}

TEST_F(WindowCaptureServiceTests, AFailedRunIsReportedWithoutFallingBack)
{
    tools.scriptRunner("exit 2");
    EXPECT_EQ(await(WindowCaptureService::shared().captureActiveWindow({})),
              CaptureResult::failure("AppleScript execution failed: exit status 2"));
    EXPECT_TRUE(platform.scriptInterpreter->sourcesRun().empty());
    EXPECT_FALSE(WindowCaptureService::shared().prefersMainThreadAppleScript);
}

} // namespace
} // namespace nuvlo::testing
