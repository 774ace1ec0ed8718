// The dictation widget's page protocol, with the test as the page in the headless web view: the
// ready handshake, the init retries, snapshots and deltas, meters, the model menu and the drag
// layer over the page.
#include <gtest/gtest.h>

#include "App/Transcription/TranscriptionBridgeController.h"
#include "App/Transcription/TranscriptionDragAreaView.h"
#include "Support/Windows/ModelPickerMenu.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "App/Transcription/TranscriptionWindowTest.h"
#include "Platform/Headless/HeadlessPopover.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class TranscriptionWidgetPageTests : public TranscriptionWindowTest {
protected:
    std::size_t initsDelivered(const std::shared_ptr<platform::headless::HeadlessWebView>& view)
    {
        env.runUntilIdle();
        const auto types = typesOf(takeEventCalls(*view, TranscriptionWebView::pageFunction));
        return std::size_t(std::count(types.begin(), types.end(), "init"));
    }

    static TranscriptionModelOption option(std::string id, bool api)
    {
        return {id, "Model " + id, api, std::nullopt};
    }
};

TEST_F(TranscriptionWidgetPageTests, AReadyPageGetsTheInitAndThenASnapshotWithTheNextRevision)
{
    open();
    env.fastForwardBy(50ms);
    // What was emitted before the page was ready went out as usual.
    // The theme at registration, then the first state as a snapshot.
    const auto early = takeWidgetEvents();
    ASSERT_GE(early.size(), 2u);
    EXPECT_EQ(early[0].at("type"), "themeChanged");
    EXPECT_EQ(early[1].at("type"), "snapshot");
    EXPECT_EQ(early[1].at("revision"), 1);
    const auto last = early.back().at("revision").as_int64();

    widgetReady();
    const auto events = takeWidgetEvents();
    ASSERT_EQ(typesOf(events), (std::vector<std::string>{"init", "snapshot"}));
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
    EXPECT_EQ(events[0].at("theme").as_object().size(), 11u);
    EXPECT_EQ(events[1].at("revision"), last + 1);
    EXPECT_EQ(events[1].at("protocolVersion"), 1);

    // A second ready report of the same load is ignored; after a reload it counts again, and the
    // snapshot goes on with the same bridge's revisions.
    widgetReady();
    EXPECT_TRUE(takeWidgetEvents().empty());
    pageView()->reload();
    env.runUntilIdle();
    widgetReady();
    const auto reloaded = takeWidgetEvents();
    ASSERT_EQ(typesOf(reloaded), (std::vector<std::string>{"init", "snapshot"}));
    EXPECT_EQ(reloaded[1].at("revision"), last + 2);
}

TEST_F(TranscriptionWidgetPageTests, ReadyReportsOfAnotherVersionOrFromForeignFramesAreDropped)
{
    open();
    takeWidgetEvents();
    const std::string foreignPage = FileURL::fromPath((home / "elsewhere/page.html").string());
    struct Case {
        boost::json::value body;
        std::string frameURL;
        bool mainFrame;
    };
    const Case cases[] = {
        {boost::json::object{{"type", "reactReady"}, {"protocolVersion", 2}}, widgetPageURL(), true},
        {boost::json::object{{"type", "reactReady"}, {"protocolVersion", "1"}}, widgetPageURL(), true},
        {boost::json::object{{"type", "reactReady"}}, widgetPageURL(), true},
        {boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}}, widgetPageURL(), false},
        {boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}}, foreignPage, true},
        {boost::json::array{"reactReady"}, widgetPageURL(), true},
        {boost::json::object{{"type", 7}}, widgetPageURL(), true},
    };
    for (const auto& c : cases) {
        pageView()->postScriptMessage("transcriptionWidgetBridge", c.body, c.frameURL, c.mainFrame);
        env.settle();
        EXPECT_TRUE(takeWidgetEvents().empty()) << json::write(c.body);
        EXPECT_FALSE(controller->reactWebView()->hasReceivedReadyAck());
    }
}

TEST_F(TranscriptionWidgetPageTests, AnInitBeforeTheReadyReportRepeatsEvery350msAtMost21Times)
{
    open();
    auto host = TranscriptionWebView::make();
    auto view = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host->webView());
    host->sendInit({{"primary", "#000000"}});
    EXPECT_EQ(initsDelivered(view), 1u);
    env.fastForwardBy(349ms);
    EXPECT_EQ(initsDelivered(view), 0u);
    env.fastForwardBy(1ms);
    EXPECT_EQ(initsDelivered(view), 1u);
    env.fastForwardBy(10s);
    EXPECT_EQ(initsDelivered(view), 19u);

    // A ready report ends the next series after the delivery under way.
    host->sendInit({{"primary", "#000000"}});
    EXPECT_EQ(initsDelivered(view), 1u);
    view->postScriptMessage("transcriptionWidgetBridge", boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}},
                            widgetPageURL(), true);
    env.fastForwardBy(2s);
    EXPECT_EQ(initsDelivered(view), 1u);
    env.fastForwardBy(10s);
    EXPECT_EQ(initsDelivered(view), 0u);
}

TEST_F(TranscriptionWidgetPageTests, ChangesWithin16msMakeOneDeltaWithAll18KeysAndLevelsGoAsMeters)
{
    openReady();
    model().clearTranscription();
    env.fastForwardBy(10ms);
    model().isMinimized.set(true);
    model().objectWillChange.send();
    env.fastForwardBy(15ms);
    EXPECT_TRUE(takeWidgetEvents().empty());
    env.fastForwardBy(5ms);
    const auto deltas = takeWidgetEvents();
    ASSERT_EQ(typesOf(deltas), std::vector<std::string>{"delta"});
    const auto& delta = deltas[0];
    EXPECT_EQ(delta.size(), 18u + 3u);
    for (const char* key : {"isRecording", "isStartingRecording", "isProcessingRecording", "isConnected", "isModelReady",
                            "isModelLoading", "error", "transcriptionText", "audioLevel", "elapsedSeconds", "isMinimized",
                            "canToggleRecording", "currentTranscriptionModelId", "availableTranscriptionModels",
                            "isSwappingTranscriptionModel", "hotkeyDisplayString", "bubbleMode", "bubbleColors"})
        EXPECT_TRUE(delta.contains(key)) << key;
    EXPECT_TRUE(delta.at("error").is_null());
    EXPECT_TRUE(delta.at("hotkeyDisplayString").is_null());
    EXPECT_EQ(delta.at("transcriptionText"), "Ready to record");
    EXPECT_EQ(delta.at("isMinimized"), true);
    EXPECT_EQ(delta.at("bubbleMode"), "ambient");

    // The level alone: meters, no delta; the next delta carries the latest level.
    model().audioLevelSubject.set(0.25f);
    model().audioLevelSubject.set(0.5f);
    env.fastForwardBy(100ms);
    const auto meters = takeWidgetEvents();
    ASSERT_EQ(typesOf(meters), (std::vector<std::string>{"meter", "meter"}));
    EXPECT_EQ(meters[1].at("audioLevel"), 0.5);
    model().clearTranscription();
    model().isMinimized.set(false);
    env.fastForwardBy(100ms);
    const auto next = takeWidgetEvents();
    ASSERT_EQ(typesOf(next), std::vector<std::string>{"delta"});
    EXPECT_EQ(next[0].at("audioLevel"), 0.5);
}

TEST_F(TranscriptionWidgetPageTests, TheModelMenuGrowsWithItsModelsAndReturnsTheChoice)
{
    openReady();
    struct Case {
        std::size_t models;
        double height;
    };
    for (const auto& c : {Case{1, 70}, Case{5, 174}, Case{9, 260}, Case{12, 260}}) {
        std::vector<TranscriptionModelOption> models;
        for (std::size_t i = 0; i < c.models; ++i)
            models.push_back(option(std::to_string(i), i % 2 == 0));
        controller->reactWebView()->showTranscriptionModelPicker(models, "0", {}, [](std::string) {});
        const auto popover = controller->reactWebView()->modelPickerPopover();
        ASSERT_TRUE(popover && popover->isShown());
        EXPECT_EQ(popover->contentSize(), (platform::Size{210, c.height})) << c.models;
        EXPECT_EQ(popover->behavior(), platform::PopoverBehavior::transient);
    }

    std::vector<std::string> chosen;
    controller->reactWebView()->showTranscriptionModelPicker({option("small", false), option("base", false)}, "base", {},
                                                             [&](std::string id) { chosen.push_back(id); });
    const auto popover = std::dynamic_pointer_cast<platform::headless::HeadlessPopover>(controller->reactWebView()->modelPickerPopover());
    const auto content = std::dynamic_pointer_cast<ModelPickerMenu>(popover->contentView());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->sections().size(), 1u);
    EXPECT_EQ(content->sections()[0].title, "Local Models");
    EXPECT_FALSE(content->hasDivider());
    EXPECT_TRUE(content->sections()[0].rows[1].isSelected);
    EXPECT_TRUE(content->select("small"));
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(chosen, std::vector<std::string>{"small"});

    // A click elsewhere closes the menu without a choice.
    controller->reactWebView()->showTranscriptionModelPicker({option("small", false)}, "", {}, [&](std::string id) { chosen.push_back(id); });
    const auto next = std::dynamic_pointer_cast<platform::headless::HeadlessPopover>(controller->reactWebView()->modelPickerPopover());
    EXPECT_TRUE(next->clickOutside());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(TranscriptionWidgetPageTests, MenuRequestsWithoutAWholeAnchorAndFailuresNotToShowAreIgnored)
{
    openReady();
    model().availableTranscriptionModels.set({option("small", false)});
    const auto popovers = platform->popovers->popovers().size();
    postToWidget({{"type", "showTranscriptionModelMenu"}, {"anchorRect", {{"x", 1}, {"y", 2}, {"width", 3}}}});
    postToWidget({{"type", "showTranscriptionModelMenu"}, {"anchorRect", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", "4"}}}});
    postToWidget({{"type", "showErrorPopover"}});
    postToWidget({{"type", "selectTranscriptionModel"}, {"modelId", 3}});
    EXPECT_EQ(platform->popovers->popovers().size(), popovers);
    EXPECT_TRUE(requestsTo("/settings/transcription/model/swap").empty());

    postToWidget({{"type", "showTranscriptionModelMenu"}, {"anchorRect", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}});
    ASSERT_TRUE(controller->reactWebView()->modelPickerPopover());
    EXPECT_TRUE(controller->reactWebView()->modelPickerPopover()->isShown());
}

TEST_F(TranscriptionWidgetPageTests, TheLayerDragsWhereThePageHasNoControls)
{
    struct Case {
        platform::Size bounds;
        platform::Point point;  // flipped: y grows downwards
        bool drags;
    };
    // The compact bubble of a 142 × 73 widget lies at (6, 4).
    const Case cases[] = {
        {{142, 73}, {6 + 10, 4 + 30}, true},
        {{142, 73}, {6, 4 + 10}, false},
        {{142, 73}, {6 + 60, 4 + 5}, true},
        {{142, 73}, {6 + 100, 4 + 30}, true},
        {{142, 73}, {6 + 100, 4 + 40}, false},
        {{142, 73}, {2, 2}, true},
        {{400, 300}, {112, 20}, true},
        {{400, 300}, {328, 20}, true},
        {{400, 300}, {329, 20}, false},
        {{400, 300}, {100, 20}, false},
        {{400, 300}, {200, 33}, false},
        {{400, 300}, {-1, 20}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptionDragAreaView::takesClick(c.bounds, c.point), c.drags)
            << c.bounds.width << " at " << c.point.x << ", " << c.point.y;
}

TEST_F(TranscriptionWidgetPageTests, AClickOnTheLayerDragsTheWidgetAndOthersReachThePage)
{
    open(TranscriptionSettings{.isWidgetMinimized = true});
    auto window = panel();
    ASSERT_EQ(window->frame().size, (platform::Size{142, 73}));
    // Window coordinates grow upwards: the bubble's top edge is at y 73 - 4.
    window->click({6 + 10, 73 - 4 - 30});
    EXPECT_EQ(window->dragCount(), 1u);
    window->click({6, 73 - 4 - 10});
    EXPECT_EQ(window->dragCount(), 1u);
    EXPECT_EQ(pageView()->pageMouseDowns().size(), 1u);
}

TEST_F(TranscriptionWidgetPageTests, ThePageHearsWhenThePointerEntersAndLeavesTheCompactBubble)
{
    open(TranscriptionSettings{.isWidgetMinimized = true});
    env.runUntilIdle();
    for (const auto& evaluation : pageView()->pendingEvaluations())
        pageView()->completeEvaluation(evaluation.identifier, nullptr);
    const auto hovers = [&] {
        env.runUntilIdle();
        std::vector<std::string> scripts;
        for (const auto& evaluation : pageView()->pendingEvaluations())
            if (evaluation.kind == platform::headless::Evaluation::Kind::evaluate) {
                scripts.push_back(evaluation.script);
                pageView()->completeEvaluation(evaluation.identifier, nullptr);
            }
        return scripts;
    };
    const std::string entered = "window.dispatchEvent(new CustomEvent('nuvloTranscriptionNativeHover', { detail: true }));";
    const std::string left = "window.dispatchEvent(new CustomEvent('nuvloTranscriptionNativeHover', { detail: false }));";
    panel()->movePointer({2, 2});
    EXPECT_TRUE(hovers().empty());
    panel()->movePointer({70, 36});
    panel()->movePointer({71, 37});
    EXPECT_EQ(hovers(), std::vector<std::string>{entered});
    panel()->movePointer({2, 2});
    EXPECT_EQ(hovers(), std::vector<std::string>{left});
    panel()->movePointer({70, 36});
    panel()->movePointerOut();
    EXPECT_EQ(hovers(), (std::vector<std::string>{entered, left}));
}

} // namespace
} // namespace nuvlo::testing
