// The dictation widget's window: its panel, where it opens, its compact form, the geometry it
// saves, the model-unload messages around it, and whole dictations through the page on the
// stand-in's /ws, in virtual time.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Transcription/TranscriptionBridgeController.h"
#include "App/Transcription/TranscriptionErrorPopoverView.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "App/Transcription/TranscriptionWindowTest.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::Rect;
using platform::Size;

const std::string cancelUnload = R"({"agent_task_action":"cancel_model_unload"})";
const std::string scheduleUnload = R"({"agent_task_action":"schedule_model_unload","delay_seconds":60})";

class TranscriptionWindowControllerTests : public TranscriptionWindowTest {
protected:
    std::size_t framesEqualTo(const std::string& text)
    {
        flushOutgoing();
        const auto frames = framesReceived();
        return std::size_t(std::count(frames.begin(), frames.end(), text));
    }

    // The text frames that are not unload messages or the model request.
    std::vector<boost::json::object> contextFrames()
    {
        std::vector<boost::json::object> contexts;
        for (const auto& frame : rawFramesReceived())
            if (!frame.binary && frame.data.find("context_info") != std::string::npos)
                contexts.push_back(json::parse(frame.data).as_object());
        return contexts;
    }

    std::size_t binaryFrames()
    {
        const auto frames = rawFramesReceived();
        return std::size_t(std::count_if(frames.begin(), frames.end(), [](const auto& frame) { return frame.binary; }));
    }

    // The backend keeps the transcription settings; GET and PUT reach them.
    void serveSettings(const TranscriptionSettings& settings)
    {
        backend->serveBackendRoutes();
        backend->seedSettings("/settings/transcription", json::write(json::encode(settings)));
    }

    void closeThroughTheStatusItem()
    {
        delegate->statusBarManager = std::make_shared<StatusBarManager>(nullptr, &client());
        delegate->statusBarManager->transcriptionController = controller;
        platform->application->setDelegate(delegate);
    }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(TranscriptionWindowControllerTests, TheWidgetIsAFloatingNonActivatingPanelOnEverySpaceOpenedOnce)
{
    open();
    auto window = panel();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->style().isPanel);
    EXPECT_TRUE(window->style().nonactivating);
    EXPECT_TRUE(window->style().resizable);
    EXPECT_EQ(window->level(), platform::WindowLevel::floating);
    EXPECT_EQ(window->traits().collectionBehavior.rawValue(), 337u);
    EXPECT_TRUE(window->traits().floatingPanel);
    EXPECT_TRUE(window->traits().becomesKeyOnlyIfNeeded);
    EXPECT_FALSE(window->traits().hasShadow);
    EXPECT_EQ(window->title(), "Transcription");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(pageView()->url(), widgetPageURL());

    const auto model = controller->viewModel();
    controller->show(true);
    EXPECT_EQ(controller->panel(), window);
    EXPECT_EQ(controller->viewModel(), model);
    EXPECT_FALSE(model->pendingAutoStartRecording);
}

TEST_F(TranscriptionWindowControllerTests, TheWidgetOpensWhereItsSettingsSayOrTwentyPointsFromTheTopRight)
{
    const platform::Screen primary{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}};
    const platform::Screen side{2, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1080}}};
    struct Case {
        const char* name;
        std::vector<platform::Screen> screens;
        TranscriptionSettings settings;
        Rect frame;
    };
    const Case cases[] = {
        {"no saved position", {primary}, {}, {{1440 - 400 - 20, 875 - 300 - 20}, {400, 300}}},
        {"saved size and position", {primary, side},
         TranscriptionSettings{.widgetSize = WidgetSize{320, 240}, .widgetPosition = WidgetPosition{1500, 100, 2}},
         {{1500, 100}, {320, 240}}},
        {"a vanished screen, clamped on the main one", {primary},
         TranscriptionSettings{.widgetPosition = WidgetPosition{3000, -50, 2}}, {{1440 - 400, 0}, {400, 300}}},
        {"compact, keeping the saved top edge", {primary},
         TranscriptionSettings{.widgetSize = WidgetSize{400, 300}, .widgetPosition = WidgetPosition{100, 100, 1},
                               .isWidgetMinimized = true},
         {{100, 100 + 300 - 73}, {142, 73}}},
    };
    for (const auto& c : cases) {
        platform->windows->setScreens(c.screens);
        open(c.settings);
        EXPECT_EQ(controller->panel()->frame(), c.frame) << c.name;
        controller->hide();
        env.settle();
    }
}

TEST_F(TranscriptionWindowControllerTests, ACompactOpeningHasAFixedSizeAndExpandsToTheFallbackSize)
{
    serveSettings(TranscriptionSettings{.widgetSize = WidgetSize{400, 300}, .isWidgetMinimized = true});
    open(TranscriptionSettings{.widgetSize = WidgetSize{400, 300}, .isWidgetMinimized = true});
    auto window = panel();
    EXPECT_EQ(window->frame().size, (Size{142, 73}));
    EXPECT_EQ(window->sizeLimits().contentMinSize, (Size{142, 73}));
    EXPECT_EQ(window->sizeLimits().contentMaxSize, (Size{142, 73}));
    EXPECT_TRUE(model().isMinimized.get());
    EXPECT_EQ(pageView()->layer().cornerRadius, 12);
    const double top = window->frame().maxY();

    postToWidget({{"type", "toggleMinimizedState"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (Size{500, 300}));
    EXPECT_EQ(window->frame().maxY(), top);
    EXPECT_EQ(pageView()->layer().cornerRadius, 16);
    EXPECT_FALSE(model().isMinimized.get());

    // Back to compact and out again: the full size is remembered now.
    postToWidget({{"type", "toggleMinimizedState"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (Size{142, 73}));
    postToWidget({{"type", "toggleMinimizedState"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (Size{500, 300}));
}

TEST_F(TranscriptionWindowControllerTests, TwoSecondsOfDraggingWriteThePositionOnceHalfASecondAfterTheLastMove)
{
    serveSettings({});
    open();
    auto window = panel();
    const auto size = window->frame().size;
    const auto puts = [&] {
        std::size_t count = 0;
        for (const auto& request : requestsTo("/settings/transcription"))
            count += request.method == "PUT";
        return count;
    };
    // A move every 0.1 s for two seconds.
    for (int step = 1; step <= 20; ++step) {
        window->setFrame({{100.0 + step, 200.0 + step}, size}, false);
        env.fastForwardBy(100ms);
    }
    env.fastForwardBy(399ms);
    EXPECT_EQ(puts(), 0u);
    env.fastForwardBy(2s);
    EXPECT_EQ(puts(), 1u);
    const auto stored = json::parse(*backend->settings("/settings/transcription")).as_object();
    EXPECT_EQ(stored.at("widget_position"), json::parse("[120,220,1]"));
    EXPECT_EQ(printedCount("Saving transcription widget position: 120.0, 220.0 on screen 1"), 1u);
}

TEST_F(TranscriptionWindowControllerTests, OpeningKeepsTheModelAndClosingSchedulesItsUnloadOnceForEachHide)
{
    struct Case {
        std::int64_t delay;
        std::size_t unloads;
        std::string line;
    };
    const Case cases[] = {
        {60, 2, "⏲️ Model unload scheduled successfully"},
        {-1, 0, "⚠️ Invalid unload delay: -1, skipping unload"},
    };
    connectQuietly();
    for (const auto& c : cases) {
        const auto cancels = framesEqualTo(cancelUnload);
        const auto unloads = framesEqualTo(scheduleUnload);
        const auto lines = printedCount(c.line);
        open(TranscriptionSettings{.modelUnloadDelay = c.delay});
        EXPECT_EQ(framesEqualTo(cancelUnload), cancels + 1);
        controller->hide();
        env.settle();
        EXPECT_FALSE(controller->isWidgetOpen());
        EXPECT_FALSE(controller->viewModel());
        EXPECT_FALSE(controller->reactWebView());
        // The panel's will-close runs hide once more.
        EXPECT_EQ(framesEqualTo(scheduleUnload), unloads + c.unloads) << c.delay;
        EXPECT_EQ(printedCount(c.line), lines + 2) << c.delay;
    }
}

TEST_F(TranscriptionWindowControllerTests, ADictationThroughThePageReachesTheBackendAndComesBackAsADelta)
{
    openReady();
    recordInWidget();
    postToWidget({{"type", "toggleRecording"}});
    waitFor([&] { return binaryFrames() == 1; });
    const auto contexts = contextFrames();
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0].at("app_name"), "Notes");
    takeWidgetEvents();

    receiveEvent("transcription_completed", "hello");
    env.fastForwardBy(50ms);
    const auto deltas = takeWidgetEvents();
    ASSERT_FALSE(deltas.empty());
    EXPECT_EQ(deltas.back().at("type"), "delta");
    EXPECT_EQ(deltas.back().at("transcriptionText"), "hello");
    EXPECT_EQ(deltas.back().at("isRecording"), false);

    postToWidget({{"type", "copyToClipboard"}});
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "hello ");
}

TEST_F(TranscriptionWindowControllerTests, CloseFromThePageCancelsARecordingBeforeTheWidgetCloses)
{
    openReady();
    closeThroughTheStatusItem();
    recordInWidget();
    postToWidget({{"type", "close"}});
    env.settle();
    EXPECT_FALSE(controller->isWidgetOpen());
    flushOutgoing();
    EXPECT_EQ(binaryFrames(), 0u);
    EXPECT_TRUE(contextFrames().empty());
    EXPECT_EQ(framesEqualTo(scheduleUnload), 2u);
    // The status item opens it again.
    delegate->statusBarManager->toggleTranscriptionWidget();
    env.settle();
    EXPECT_TRUE(controller->isWidgetOpen());
}

TEST_F(TranscriptionWindowControllerTests, ClosingJustAfterACompactToggleStillHandsTheRecordingOver)
{
    openReady();
    recordInWidget();
    postToWidget({{"type", "toggleMinimizedState"}});
    env.fastForwardBy(100ms);
    ASSERT_TRUE(model().preventRecordingStop.get());
    controller->hide();
    waitFor([&] { return binaryFrames() == 1; });
    EXPECT_EQ(contextFrames().size(), 1u);
    env.settle();
    EXPECT_FALSE(controller->isWidgetOpen());
}

TEST_F(TranscriptionWindowControllerTests, IntentsFromSubFramesOrPagesOutsideTheAssetsDoNothing)
{
    openReady();
    receiveEvent("transcription_model_ready", "");
    const std::string outside = FileURL::fromPath((home / "Downloads/transcription-widget.html").string());
    const std::string sibling = FileURL::fromPath(assets().string() + "-copy/src/entries/transcription-widget.html");
    post(pageView(), "transcriptionWidgetBridge", {{"type", "toggleRecording"}}, widgetPageURL(), false);
    post(pageView(), "transcriptionWidgetBridge", {{"type", "toggleRecording"}}, outside);
    post(pageView(), "transcriptionWidgetBridge", {{"type", "toggleRecording"}}, sibling);
    post(pageView(), "transcriptionWidgetBridge", {{"type", "openSystemMicrophoneSettings"}}, outside);
    env.fastForwardBy(100ms);
    EXPECT_EQ(model().recordingLifecycle.get(), TranscriptionRecordingLifecycle::idle);
    EXPECT_TRUE(platform->workspace->openedURLs().empty());

    postToWidget({{"type", "openSystemMicrophoneSettings"}});
    EXPECT_EQ(platform->workspace->openedURLs(),
              std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"});
}

TEST_F(TranscriptionWindowControllerTests, TheFailurePopoverShowsTheCurrentErrorOnRequest)
{
    openReady();
    postToWidget({{"type", "showErrorPopover"}});
    EXPECT_FALSE(controller->errorPopover());
    postToWidget({{"type", "toggleRecording"}});
    feedAudio();
    postToWidget({{"type", "toggleRecording"}});
    receiveEvent("transcription_failed", "model crashed");
    postToWidget({{"type", "showErrorPopover"}});
    const auto popover = controller->errorPopover();
    ASSERT_TRUE(popover && popover->isShown());
    const auto content = std::dynamic_pointer_cast<TranscriptionErrorPopoverView>(popover->contentView());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->message(), "Error: model crashed");
    EXPECT_TRUE(panel()->isKeyWindow());
}

TEST_F(TranscriptionWindowControllerTests, TheHotKeyStartsTheWidgetAndASecondPressDuringStartUpCancelsIt)
{
    connectQuietly();
    client().settingsCaches().cachedTranscriptionSettings.replace({});
    controller = std::make_shared<TranscriptionWindowController>(
        TranscriptionWindowController::Services{service().shared_from_this(), &hotkeys});
    EXPECT_EQ(controller->hotkeyRecordingState(), TranscriptionHotkeyGestureState::ControllerState::idle);
    EXPECT_FALSE(controller->recordingStatePublisher().get());
    auto started = std::make_unique<StartedTask<void>>(controller->startRecording());
    env.settle();
    ASSERT_TRUE(controller->isWidgetOpen());
    EXPECT_EQ(controller->hotkeyRecordingState(), TranscriptionHotkeyGestureState::ControllerState::starting);
    auto second = std::make_unique<StartedTask<void>>(controller->startRecording());
    env.settle();
    EXPECT_TRUE(second->done());
    EXPECT_EQ(controller->hotkeyRecordingState(), TranscriptionHotkeyGestureState::ControllerState::idle);
    env.settle();
    EXPECT_TRUE(started->done());
    auto cancel = std::make_unique<StartedTask<void>>(controller->cancelRecording());
    env.settle();
    EXPECT_TRUE(cancel->done());
}

} // namespace
} // namespace nuvlo::testing
