#include <gtest/gtest.h>

#include <fstream>

#include <boost/url/url.hpp>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowPlacement.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/Runtime/ValidationSessionManifest.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Support/PageSizeRequests.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Command = AgentTaskResultPendingWebCommand;
using Widget = AgentTaskResultWidgetController;

class AgentTaskResultHosts : public AgentTaskResultTest {
protected:
    std::shared_ptr<Widget> openWidget()
    {
        auto widget = Widget::sharedOrMake();
        widget->show(Widget::Placement::topRightInset(), false, std::nullopt, false, std::nullopt, {});
        return widget;
    }

    std::shared_ptr<AgentTaskResultEmbeddedHost> embed(bool boardPresenter)
    {
        return AgentTaskResultEmbeddedHost::make(std::make_shared<platform::View>(platform::Rect{{0, 0}, {800, 600}}),
                                                 {.isBoardPresenter = boardPresenter}, nullptr);
    }

    std::vector<boost::json::value> captureStates(const AgentTaskResultWebView& host)
    {
        return takeCalls(page(host), "window.nuvloAgentTask.onCaptureStateChanged");
    }

    static boost::json::value state(bool capturing, bool submitted)
    {
        return boost::json::object{{"type", "followUp"},     {"isCapturing", capturing}, {"wordsDetected", ""},
                                   {"audioLevel", 0.0},       {"silenceProgress", 0.0},  {"submitted", submitted}};
    }
};

TEST_F(AgentTaskResultHosts, CommandsBeforeReadyArriveInOrderThenTheDetachedRootsOnce)
{
    auto widget = openWidget();
    auto host = embed(false);
    using Dispatch = std::function<void(Command)>;
    const std::vector<std::pair<std::shared_ptr<AgentTaskResultWebView>, Dispatch>> hosts = {
        {widget->webView(), [&](Command command) { widget->dispatchOrQueueWebCommand(std::move(command)); }},
        {host->webView(), [&](Command command) { host->dispatchOrQueueWebCommand(std::move(command)); }},
    };
    port = {client().currentPort(), true};
    for (const auto& [view, dispatch] : hosts) {
        finishLoad(*view);
        dispatch({Command::Register{"t1", {}}});
        dispatch({Command::ShowExisting{"t2"}});
        dispatch({Command::ShowScheduled{"s3"}});
        env.fastForwardBy(100ms);
        // Each queued command restarted the handshake; the latest one sent the init.
        const auto inits = takeCalledFunctions(page(*view));
        EXPECT_FALSE(inits.empty());
        EXPECT_EQ(inits, (std::vector<std::string>(inits.size(), "window.nuvloAgentTask?.onInit")));
        post(*view, {{"type", "resultWidgetReady"}});
        EXPECT_EQ(takeCalledFunctions(page(*view)),
                  (std::vector<std::string>{"window.nuvloAgentTask.onRegisterNewAgent",
                                            "window.nuvloAgentTask.showExistingAgentTask",
                                            "window.nuvloAgentTask.showScheduledAgentTask",
                                            "window.nuvloAgentTask.onDetachedRootsChanged"}));
        dispatch({Command::Register{"t4", {}}});
        EXPECT_EQ(takeCalls(page(*view), "window.nuvloAgentTask.onRegisterNewAgent"),
                  (std::vector<boost::json::value>{boost::json::object{{"agentTaskId", "t4"}}}));
    }
    host->tearDown();
}

TEST_F(AgentTaskResultHosts, TheWidgetsPageFadesInWithItsFirstInitAndTheEmbeddedPageKeepsItsCorners)
{
    auto widget = openWidget();
    const auto& page = widget->webView()->webView();
    EXPECT_DOUBLE_EQ(page->alphaValue(), 0);
    port = {client().currentPort(), true};
    // The load starts before it finishes.
    env.settle();
    finishLoad(*widget->webView());
    EXPECT_EQ(takeCalledFunctions(this->page(*widget->webView())),
              (std::vector<std::string>{"window.nuvloAgentTask?.onInit"}));
    env.fastForwardBy(125ms);
    EXPECT_NEAR(page->alphaValue(), 0.315, 0.01) << "ease-in starts slowly";
    env.fastForwardBy(125ms);
    EXPECT_DOUBLE_EQ(page->alphaValue(), 1);

    const platform::CornerMask bottom{.minXMinY = true, .maxXMinY = true, .minXMaxY = false, .maxXMaxY = false};
    auto host = AgentTaskResultEmbeddedHost::make(std::make_shared<platform::View>(platform::Rect{{0, 0}, {800, 600}}),
                                                  {.cornerRadius = 12, .maskedCorners = bottom}, nullptr);
    const auto& embedded = host->webView()->webView();
    EXPECT_DOUBLE_EQ(embedded->alphaValue(), 1);
    EXPECT_EQ(embedded->layer().maskedCorners, bottom);
    EXPECT_EQ(embedded->superview()->layer().maskedCorners, bottom);
    EXPECT_DOUBLE_EQ(embedded->superview()->layer().cornerRadius, 12);
    host->tearDown();
}

TEST_F(AgentTaskResultHosts, TwoDismissalsSendOnePresenceFrame)
{
    auto widget = Widget::sharedOrMake();
    widget->show(Widget::Placement::topRightInset(), false, "t1", false, std::nullopt, {});
    const auto panel = widget->panel();
    widget->dismiss();
    widget->dismiss();
    EXPECT_FALSE(Widget::shared());
    EXPECT_TRUE(panel->isClosed()) << "the window server lists the dismissed panel no more";
    flushOutgoing();
    const auto frames = presenceFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], (boost::json::object{{"agent_task_action", "window_presence"},
                                              {"window_id", "agent-task-result-widget"},
                                              {"agent_task_id", ""},
                                              {"present", false}}));
}

TEST_F(AgentTaskResultHosts, OneFollowUpRecordsAtATimeAndASubmissionRegistersItsTask)
{
    auto widget = openWidget();
    makeReady(*widget->webView());
    auto& manager = DetachedAgentTaskWindowManager::shared();
    manager.open("root-b", nullptr);
    const auto detached = manager.controller("root-b");
    makeReady(*detached->webView());

    post(*widget->webView(), {{"type", "startFollowUpCapture"}, {"rootTaskId", "root-a"}});
    EXPECT_EQ(captureStates(*widget->webView()).front(), state(true, false));
    hear();
    post(*detached->webView(), {{"type", "startFollowUpCapture"}, {"rootTaskId", "root-b"}});
    EXPECT_EQ(takeCalls(page(*detached->webView()), "window.nuvloAgentTask.onFollowUpCaptureRefused"),
              std::vector<boost::json::value>{"Another task window is recording."});
    EXPECT_EQ(AgentTaskFollowUpCaptureLease::shared().ownerID, widget->followUpCaptureOwnerID());

    const auto newTaskId = *widget->followUpCapture()->model()->preGeneratedAgentTaskId;
    post(*widget->webView(), {{"type", "stopFollowUpCapture"}});
    EXPECT_FALSE(AgentTaskFollowUpCaptureLease::shared().ownerID);
    env.fastForwardBy(99ms);
    EXPECT_TRUE(takeCalls(page(*widget->webView()), "window.nuvloAgentTask.onRegisterNewAgent").empty())
        << "registered before its recording is sent";
    env.fastForwardBy(1ms);
    EXPECT_EQ(captureStates(*widget->webView()).back(), state(false, true));
    boost::json::object registration;
    registration["agentTaskId"] = newTaskId;
    registration["rootTaskId"] = "root-a";
    registration["previousTaskId"] = "root-a";
    EXPECT_EQ(takeCalls(page(*widget->webView()), "window.nuvloAgentTask.onRegisterNewAgent"),
              std::vector<boost::json::value>{boost::json::value(registration)});

    // The detached window registers its follow-up the same way.
    post(*detached->webView(), {{"type", "startFollowUpCapture"}, {"rootTaskId", "root-b"}, {"previousTaskId", "t9"}});
    hear();
    post(*detached->webView(), {{"type", "stopFollowUpCapture"}});
    env.fastForwardBy(100ms);
    const auto registered = takeCalls(page(*detached->webView()), "window.nuvloAgentTask.onRegisterNewAgent");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].at("previousTaskId"), "t9");
    drive();
    EXPECT_EQ(requestsTo(std::string(AgentTaskCaptureViewModel::processAudioPath)).size(), 2u);
}

// Whichever host runs it, a follow-up ends on its page as a task whose recording went up, or as a
// failure the page is told: one stopped in the turn it started, one stopped before its first
// buffer and one refused the microphone are never shown submitted, registered or processing.
TEST_F(AgentTaskResultHosts, EveryFollowUpIsUploadedOrFailsVisiblyInEveryHost)
{
    enum class Ending { spoken, stoppedAtOnce, beforeFirstBuffer, microphoneRefused };
    struct Host {
        const char* name;
        std::function<std::shared_ptr<AgentTaskResultWebView>()> open;
        std::function<void()> close;
    };
    std::shared_ptr<Widget> widget;
    std::shared_ptr<AgentTaskResultEmbeddedHost> embedded;
    auto& manager = DetachedAgentTaskWindowManager::shared();
    const std::vector<Host> hosts = {
        {"widget", [&] { return (widget = openWidget())->webView(); }, [&] { widget->dismiss(); }},
        {"embedded host", [&] { return (embedded = embed(false))->webView(); }, [&] { embedded->tearDown(); }},
        {"detached window",
         [&] {
             manager.open("root", nullptr);
             return manager.controller("root")->webView();
         },
         [&] { manager.close("root"); }},
    };
    const auto audioPath = std::string(AgentTaskCaptureViewModel::processAudioPath);
    const boost::json::object start{{"type", "startFollowUpCapture"}, {"rootTaskId", "root"}};
    const boost::json::object stop{{"type", "stopFollowUpCapture"}};
    for (const auto& host : hosts)
        for (const auto ending : {Ending::spoken, Ending::stoppedAtOnce, Ending::beforeFirstBuffer, Ending::microphoneRefused}) {
            SCOPED_TRACE(::testing::Message() << host.name << ", ending " << static_cast<int>(ending));
            const auto view = host.open();
            makeReady(*view);
            failures.clear();
            std::shared_ptr<AgentTaskCaptureViewModel> holder;
            if (ending == Ending::microphoneRefused) {
                holder = makeModel();
                holder->startCapture();
                env.settle();
            }
            const auto uploadsBefore = requestsTo(audioPath).size();
            if (ending == Ending::stoppedAtOnce) {
                for (const auto& message : {start, stop})
                    page(*view).postScriptMessage(AgentTaskResultWebView::handlerName, message, resultPageURL(), true);
            } else {
                post(*view, start);
                if (ending == Ending::spoken)
                    hear();
                post(*view, stop);
            }
            drive();
            const auto states = captureStates(*view);
            const auto registered = takeCalls(page(*view), "window.nuvloAgentTask.onRegisterNewAgent");
            const auto shownFailures = takeCalls(page(*view), "window.nuvloAgentTask.onProvisionalTaskFailed");
            EXPECT_FALSE(AgentTaskFollowUpCaptureLease::shared().ownerID);
            EXPECT_FALSE(states.empty());
            if (ending == Ending::spoken) {
                EXPECT_EQ(requestsTo(audioPath).size(), uploadsBefore + 1);
                EXPECT_EQ(registered.size(), 1u);
                EXPECT_EQ(states.empty() ? boost::json::value() : states.back(), state(false, true));
                EXPECT_TRUE(shownFailures.empty());
            } else {
                EXPECT_EQ(requestsTo(audioPath).size(), uploadsBefore);
                EXPECT_TRUE(registered.empty()) << "a task never sent is shown processing";
                EXPECT_EQ(std::count(states.begin(), states.end(), state(false, true)), 0) << "shown as submitted";
                EXPECT_EQ(states.empty() ? boost::json::value() : states.back(), state(false, false));
                EXPECT_EQ(failures.size(), 1u) << "the task's surfaces are not told";
                EXPECT_EQ(shownFailures.size(), 1u) << "the page is not told";
                if (failures.size() == 1 && shownFailures.size() == 1) {
                    EXPECT_EQ(shownFailures[0].at("reason"), ending == Ending::microphoneRefused ? "microphone_unavailable" : "no_audio");
                    EXPECT_EQ(shownFailures[0].at("rootTaskId"), "root");
                    EXPECT_EQ(shownFailures[0].at("agentTaskId"), failures[0].at("agentTaskId"));
                }
            }
            if (holder)
                holder->cancelCapture();
            host.close();
            drive();
        }
}

TEST_F(AgentTaskResultHosts, EscapeThroughTheLeaseShowsIdleOnceThePagesCancelTwice)
{
    auto widget = openWidget();
    makeReady(*widget->webView());
    const auto idle = state(false, false);
    auto idles = [&] {
        const auto states = captureStates(*widget->webView());
        return std::count(states.begin(), states.end(), idle);
    };
    post(*widget->webView(), {{"type", "startFollowUpCapture"}, {"rootTaskId", "root"}});
    AgentTaskFollowUpCaptureLease::shared().cancelAction();
    EXPECT_EQ(idles(), 1);
    EXPECT_FALSE(AgentTaskFollowUpCaptureLease::shared().ownerID);
    post(*widget->webView(), {{"type", "startFollowUpCapture"}, {"rootTaskId", "root"}});
    post(*widget->webView(), {{"type", "cancelFollowUpCapture"}});
    EXPECT_EQ(idles(), 2);
    drive();
}

TEST_F(AgentTaskResultHosts, AFailedSubmissionReachesTheWidgetAndEveryEmbeddedHost)
{
    backend->script("POST", std::string(AgentTaskCaptureViewModel::processAudioPath),
                    {ScriptedAnswer::json(500, R"({"detail":"Boom"})")});
    auto widget = openWidget();
    auto board = embed(true);
    auto pane = embed(false);
    auto model = makeModel();
    model->preGeneratedAgentTaskId = "t-fail";
    speak(*model);
    model->finishCapture();
    drive();
    for (const auto* host : {widget->webView().get(), board->webView().get(), pane->webView().get()}) {
        const auto failures = takeCalls(page(*host), "window.nuvloAgentTask.onProvisionalTaskFailed");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].at("reason"), "http_error");
        EXPECT_EQ(failures[0].at("message"), "Boom");
        EXPECT_EQ(failures[0].at("agentTaskId"), "t-fail");
    }
    EXPECT_NE(board->windowId(), pane->windowId());
    board->tearDown();
    pane->tearDown();
}

TEST_F(AgentTaskResultHosts, TheWidgetIsPlacedWhereItsCallerAsks)
{
    platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
    struct Case {
        Widget::Placement placement;
        platform::Point origin;
    };
    const std::vector<Case> cases = {
        {Widget::Placement::besideAnchor({{1000, 300}, {300, 200}}), {1000 - 12 - 444, 500 - 400}},
        {Widget::Placement::topRightInset(), {1440 - 192 - 444, 875 - 20 - 400}},
        {Widget::Placement::topRight(), {1440 - 20 - 444, 875 - 20 - 400}},
        {Widget::Placement::topRightOfScreen({{100, 100}, {10, 10}}), {1440 - 20 - 444, 875 - 20 - 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Widget::frameForPlacement(Widget::windowSize, c.placement, {{10, 10}, {444, 400}}).origin, c.origin);
}

TEST_F(AgentTaskResultHosts, DetachedWindowsGoBesideTheirSourceCoveringTheOthersLeast)
{
    const platform::Size size{560, 400};
    const platform::Rect visible{{0, 0}, {2560, 1400}};
    const platform::Rect source{{800, 500}, {444, 400}};
    const platform::Rect right{{1268, 500}, size};
    const platform::Rect left{{216, 500}, size};
    EXPECT_EQ(DetachedAgentTaskWindowPlacement::frame(size, source, visible, {}), right);
    EXPECT_EQ(DetachedAgentTaskWindowPlacement::frame(size, source, visible, {right}), left);
    // Everything near the source covered: the least overlap wins.
    const platform::Rect everywhere{{0, 0}, {2560, 1400}};
    const platform::Rect leftHalf{{0, 0}, {1000, 1400}};
    const auto chosen = DetachedAgentTaskWindowPlacement::frame(size, source, visible, {everywhere, leftHalf});
    EXPECT_GE(chosen.minX(), 1000);
    // A small screen shrinks the window into it.
    EXPECT_EQ(DetachedAgentTaskWindowPlacement::frame(size, source, {{0, 0}, {500, 300}}, {}).size, (platform::Size{500, 300}));
}

TEST_F(AgentTaskResultHosts, TheScheduledPanelGrowsUpwardsKeepingItsCorner)
{
    auto panel = std::make_shared<ScheduledRunMiniPanelWindowController>();
    panel->orderFrontIfHidden();
    panel->panel()->setFrame({{1000, 40}, {328, 92}});
    panel->resizeToContent(320, 200);
    EXPECT_EQ(panel->panel()->frame(), (platform::Rect{{1000, 40}, {328, 208}}));
    panel->hide();
    env.fastForwardBy(180ms);
    EXPECT_FALSE(panel->panel()->isVisible());
    // Shown again it fades in from nothing, in its corner.
    panel->orderFrontIfHidden();
    EXPECT_EQ(panel->panel()->alphaValue(), 0);
    env.fastForwardBy(180ms);
    EXPECT_EQ(panel->panel()->alphaValue(), 1);
}

// The scheduled panel takes a page's size only when its screen's visible frame holds it and it is
// no smaller than the panel's minimum; any other size leaves the panel as it was, on its screen.
TEST_F(AgentTaskResultHosts, TheScheduledPanelTakesOnlyASizeItsScreenHolds)
{
    platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                   {2, {{1440, 0}, {1920, 1080}}, {{1440, 40}, {1920, 1000}}}});
    platform->windows->setMouseLocation({2000, 500});
    auto panel = std::make_shared<ScheduledRunMiniPanelWindowController>();
    panel->orderFrontIfHidden();
    const auto page = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(panel->webViewHost()->webView());
    const auto root = *TrustedPageFrame::defaultRoot() + "/" + ScheduledRunMiniPanelWebView::assetFolderName;
    const auto request = [&](const boost::json::value& width, const boost::json::value& height) {
        page->postScriptMessage(ScheduledRunMiniPanelWebView::handlerName,
                                boost::json::object{{"type", "requestResize"}, {"width", width}, {"height", height}},
                                FileURL::fromPath(root + "/" + ScheduledRunMiniPanelWebView::pagePath), true);
        env.runUntilIdle();
        return panel->panel()->frame();
    };
    for (const auto& [width, height] : pageSizeRequests()) {
        SCOPED_TRACE(json::write(width) + " x " + json::write(height));
        const auto frame = request(width, height);
        EXPECT_TRUE(liesOnAScreen(frame, platform->windows->screens())) << describeFrame(frame);
        EXPECT_GE(frame.size.width, ScheduledRunMiniPanelWindowController::minimumContentSize.width + 8);
        EXPECT_GE(frame.size.height, ScheduledRunMiniPanelWindowController::minimumContentSize.height + 8);
    }
    const auto fitting = request(320.5, 180.75);
    EXPECT_EQ(fitting.size, (platform::Size{328.5, 188.75}));
    EXPECT_EQ(request(5000, 5000), fitting);
    EXPECT_EQ(request(1912, 992), (platform::Rect{{1440, 40}, {1920, 1000}}));
    EXPECT_EQ(request(1913, 992), (platform::Rect{{1440, 40}, {1920, 1000}}));
    panel->hide();
    env.fastForwardBy(180ms);
}

// Whatever size, minimum width or header height the page sends, in any of its intents, the widget
// stays finite and on its screen, never narrower than a point, and its drag strip within the page.
TEST_F(AgentTaskResultHosts, TheWidgetHoldsEveryPageSizeWithinItsScreen)
{
    platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                   {2, {{1440, 0}, {1920, 1080}}, {{1440, 40}, {1920, 1000}}}});
    auto widget = openWidget();
    const auto& host = *widget->webView();
    const auto& panel = widget->panel();
    for (const char* intent : {"content", "layout", "collapsed", "expanded"}) {
        for (const auto& [width, height] : pageSizeRequests()) {
            SCOPED_TRACE(std::string(intent) + " " + json::write(width) + " x " + json::write(height));
            post(host, {{"type", "requestResize"}, {"width", width}, {"height", height}, {"resizeIntent", intent},
                        {"minimumWidth", width}});
            env.fastForwardBy(1s);
            EXPECT_TRUE(liesOnAScreen(panel->frame(), platform->windows->screens())) << describeFrame(panel->frame());
        }
    }
    widget->webView()->installDragArea();
    const auto strip = widget->webView()->dragAreaView();
    for (const auto& length : pageLengths()) {
        SCOPED_TRACE(json::write(length));
        post(host, {{"type", "widgetHeaderHeight"}, {"height", length}});
        EXPECT_GT(strip->frame().size.height, 0);
        EXPECT_LE(strip->frame().size.height, widget->webView()->webView()->bounds().size.height);
    }
}

TEST_F(AgentTaskResultHosts, RichCopyPutsPlainTextAndRTFOnlyForMarkdown)
{
    auto host = AgentTaskResultWebView::make();
    auto& pasteboard = *platform->pasteboard;
    post(*host, {{"type", "copyRichTextToClipboard"}, {"text", "a **bold** move"}});
    EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), "a bold move");
    const auto rtf = pasteboard.data(platform::PasteboardType::rtf);
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->starts_with("{\\rtf1"));
    post(*host, {{"type", "copyRichTextToClipboard"}, {"text", "plain words"}});
    EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), "plain words");
    EXPECT_FALSE(pasteboard.data(platform::PasteboardType::rtf));
    host->tearDown();
}

TEST_F(AgentTaskResultHosts, FocusEvidenceIsWrittenOnlyInAValidationSession)
{
    auto& manager = DetachedAgentTaskWindowManager::shared();
    manager.open(DetachedAgentTaskWindowManager::validationRootTaskId, nullptr);
    const auto controller = manager.controller(DetachedAgentTaskWindowManager::validationRootTaskId);
    const boost::json::object report{{"type", "validationRunFocused"}, {"requestId", "q"},
                                     {"rootTaskId", DetachedAgentTaskWindowManager::validationRootTaskId},
                                     {"runId", "validation-run-history-follow-up-1"}, {"requestText", "ask"},
                                     {"resultText", "answer"}, {"documentPaths", boost::json::array{}},
                                     {"artifactIds", boost::json::array{"a1"}}, {"previewArtifactId", nullptr},
                                     {"isOverviewOpen", false}};
    const auto evidence = home / "session" / DetachedAgentTaskWindowController::evidenceFileName;
    std::filesystem::create_directories(evidence.parent_path());
    post(*controller->webView(), report);
    EXPECT_FALSE(std::filesystem::exists(evidence));

    ValidationSessionManifest manifest;
    manifest.sessionRoot = boost::urls::url(FileURL::fromPath((home / "session").string()));
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(manifest));
    auto other = report;
    other["rootTaskId"] = "another-root";
    post(*controller->webView(), other);
    EXPECT_FALSE(std::filesystem::exists(evidence));
    post(*controller->webView(), report);
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
    std::ifstream file(evidence);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto written = json::parse(text).as_object();
    EXPECT_EQ(written.at("schemaVersion"), 1);
    EXPECT_EQ(written.at("runId"), "validation-run-history-follow-up-1");
    EXPECT_FALSE(written.contains("previewArtifactId"));
    EXPECT_TRUE(text.starts_with(R"({"artifactIds":["a1"],"documentPaths":[],"isOverviewOpen":false,"observedAt":")"));
}

TEST_F(AgentTaskResultHosts, TheAuthoritativeRowFollowsTheVisibleSurface)
{
    auto board = embed(true);
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    presentation.isBoardVisible = true;
    post(*board->webView(), {{"type", "agentStatusChanged"}, {"agentTaskId", "b1"}, {"hasResult", true}});
    auto widget = openWidget();
    post(*widget->webView(), {{"type", "agentStatusChanged"}, {"agentTaskId", "w1"}});
    EXPECT_EQ(presentation.authoritativeFocusedRowState()->agentTaskId, "w1");
    EXPECT_FALSE(presentation.boardTarget());
    widget->dismiss();
    EXPECT_EQ(presentation.authoritativeFocusedRowState()->agentTaskId, "b1");
    EXPECT_EQ(presentation.boardTarget(), board);
    board->tearDown();
    EXPECT_FALSE(presentation.boardTarget());
}

} // namespace
} // namespace nuvlo::testing
