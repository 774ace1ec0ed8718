// The companion window on the meeting session: its panel, its page's readiness told once to every
// page, closing, a companion item brought into view, its follow-ups in the writing assistant, its
// collapse and the folder picker.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingCompanionWebWindowController.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "MeetingWindowsTest.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Support/PageSizeRequests.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingAssistantWebView;
using meeting::MeetingCompanionWebWindowController;
using CompanionEvents = std::vector<std::string>;

class MeetingCompanionWindowTest : public MeetingWindowsTest {
protected:
    MeetingCompanionWindowTest()
    {
        writeMeetingPage(MeetingAssistantWebView::meetingEntry);
        writeMeetingPage(MeetingAssistantWebView::companionEntry);
        // The writing assistant a suggestion opens goes to the stand-in.
        useFixtureProposalStores();
    }

    MeetingCompanionWebWindowController& companion() { return coordinator->companionWindowController(); }

    // The companion's page, once its window is shown.
    std::shared_ptr<platform::headless::HeadlessWebView> companionWeb()
    {
        return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(companion().page()->webView());
    }

    AttachedPage openStandalone()
    {
        auto page = openAttachedPage(MeetingAssistantWebView::meetingEntry);
        ready(*page.web);
        pageEvents(*page.web);
        return page;
    }

    void ready(platform::headless::HeadlessWebView& web, const std::string& entry = MeetingAssistantWebView::meetingEntry)
    {
        postFromPage(web, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 4}}, entry);
    }

    void fromCompanion(std::string_view body)
    {
        postFromPage(*companionWeb(), boost::json::parse(body), MeetingAssistantWebView::companionEntry);
    }

    // Whether the session state each "sessionDelta" the page got so far says the companion is open.
    std::vector<bool> companionOpenDeltas(platform::headless::HeadlessWebView& web)
    {
        std::vector<bool> open;
        for (const auto& body : pageEventBodies(web))
            if (const auto* event = body.if_contains("event"); event && event->at("type") == "sessionDelta")
                open.push_back(event->at("ui").at("isCompanionWindowOpen").as_bool());
        return open;
    }
};

TEST_F(MeetingCompanionWindowTest, OpensAsAFloatingPanelOnItsPageAndAfterwardsOnlyRises)
{
    auto standalone = openStandalone();
    postFromPage(*standalone.web, boost::json::object{{"type", "openCompanionWindow"}});
    const auto window = companion().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Rirezuduz Ididevodi");
    EXPECT_EQ(window->frame().size, (platform::Size{420, 680}));
    EXPECT_EQ(window->sizeLimits().minSize, (platform::Size{340, 420}));
    EXPECT_EQ(window->level(), platform::WindowLevel::floating);
    EXPECT_TRUE(window->style().isPanel && window->style().borderless && window->style().resizable);
    const auto& traits = window->traits();
    EXPECT_FALSE(traits.hasShadow);
    EXPECT_FALSE(traits.isOpaque);
    EXPECT_TRUE(traits.movableByBackground);
    EXPECT_FALSE(traits.hidesOnDeactivate);
    EXPECT_EQ(traits.collectionBehavior, (platform::WindowCollectionBehavior{.canJoinAllSpaces = true,
                                                                             .ignoresCycle = true,
                                                                             .fullScreenAuxiliary = true}));
    EXPECT_TRUE(BlueprintRevealVisibilityReporter::installedReporter(*window));
    EXPECT_TRUE(window->isKeyWindow());
    const auto web = companionWeb();
    EXPECT_EQ(window->webViews(), std::vector<std::shared_ptr<platform::WebView>>{web});
    ASSERT_TRUE(web->url());
    EXPECT_TRUE(web->url()->ends_with("MeetingAssistantWebAssets/src/entries/meeting-companion.html")) << *web->url();
    EXPECT_EQ(coordinator->presentations().size(), 2u);

    window->miniaturize();
    postFromPage(*standalone.web, boost::json::object{{"type", "openCompanionWindow"}});
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(companion().window(), window);
    EXPECT_EQ(companionWeb(), web);
    EXPECT_EQ(coordinator->presentations().size(), 2u);
    EXPECT_EQ(platform->windows->windows().size(), 1u);
}

TEST_F(MeetingCompanionWindowTest, EveryReadyGetsASnapshotButOnlyTheFirstTellsThePagesItIsOpen)
{
    auto standalone = openStandalone();
    companion().show();
    const auto web = companionWeb();
    EXPECT_FALSE(coordinator->isCompanionWindowOpen());
    ready(*web, MeetingAssistantWebView::companionEntry);
    EXPECT_TRUE(coordinator->isCompanionWindowOpen());
    EXPECT_TRUE(coordinator->bridgePublisher()->isCompanionWindowOpen());
    EXPECT_EQ(pageEvents(*web), (CompanionEvents{"snapshot", "sessionDelta"}));
    EXPECT_EQ(companionOpenDeltas(*standalone.web), std::vector<bool>{true});

    ready(*web, MeetingAssistantWebView::companionEntry);
    ASSERT_TRUE(web->terminateContentProcess());
    ready(*web, MeetingAssistantWebView::companionEntry);
    EXPECT_EQ(pageEvents(*web), (CompanionEvents{"snapshot", "snapshot"}));
    EXPECT_EQ(companionOpenDeltas(*standalone.web), std::vector<bool>{});
    EXPECT_TRUE(coordinator->isCompanionWindowOpen());
}

TEST_F(MeetingCompanionWindowTest, ClosingTellsThePagesLeftAndTheLastPageToLeaveEndsTheSession)
{
    auto standalone = openStandalone();
    companion().show();
    const auto web = companionWeb();
    ready(*web, MeetingAssistantWebView::companionEntry);
    companionOpenDeltas(*standalone.web);
    fromCompanion(R"({"type":"closeWindow"})");
    EXPECT_FALSE(coordinator->isCompanionWindowOpen());
    EXPECT_FALSE(coordinator->bridgePublisher()->isCompanionWindowOpen());
    EXPECT_EQ(companionOpenDeltas(*standalone.web), std::vector<bool>{false});
    EXPECT_TRUE(coordinator->viewModel());
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    // The coordinator makes a fresh controller, not yet shown.
    EXPECT_FALSE(companion().window());

    companion().show();
    standalone.attachment->detach();
    EXPECT_TRUE(coordinator->viewModel());
    companion().window()->performClose();
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_FALSE(coordinator->bridgePublisher());
    EXPECT_TRUE(model().isCleaningUp);
}

TEST_F(MeetingCompanionWindowTest, ACompanionItemOpensTheWindowAndEveryPageIsAskedToFocusIt)
{
    auto standalone = openStandalone();
    postFromPage(*standalone.web, boost::json::object{{"type", "focusCompanionItem"}, {"itemId", "c1"}});
    ASSERT_TRUE(companion().window());
    EXPECT_TRUE(companion().window()->isVisible());
    for (const auto& web : {standalone.web, companionWeb()}) {
        const auto focus = pageEvent(*web, "focusRequest");
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->at("focusRequest").at("target"), "companion");
        EXPECT_EQ(focus->at("focusRequest").at("itemId"), "c1");
    }
}

TEST_F(MeetingCompanionWindowTest, AFollowUpOpensTheWritingAssistantForTheCompanion)
{
    backend->script("POST", "/assistant-sessions/start_from_text", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    auto standalone = openStandalone();
    companion().show();
    ready(*companionWeb(), MeetingAssistantWebView::companionEntry);
    pageEvents(*companionWeb());
    const std::string longest(2000, 'i');
    fromCompanion(R"({"type":"openCompanionAssistantSession","instruction":"  )" + longest + R"(\n","contextText":" \n "})");
    const auto assistant = AssistantSessionWindowController::sharedController();
    ASSERT_TRUE(assistant);
    const auto& session = *assistant->viewModel;
    EXPECT_EQ(session.detectedApplicationName.get(), "Rirezuduz Ididevodi");
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_EQ(session.typedInstruction.get(), longest);
    EXPECT_EQ(session.ocrText.get(), "Opened from a Rirezuduz Ididevodi suggestion.");
    EXPECT_EQ(requestsTo("/assistant-sessions/start_from_text").size(), 1u);

    fromCompanion(R"({"type":"openCompanionAssistantSession","instruction":")" + longest + R"(i"})");
    EXPECT_EQ(AssistantSessionWindowController::sharedController(), assistant);
    EXPECT_EQ(pageRefusals(*companionWeb()), CompanionEvents{"companion_assistant_session_invalid"});
    EXPECT_EQ(pageRefusals(*standalone.web), CompanionEvents{"companion_assistant_session_invalid"});
}

TEST_F(MeetingCompanionWindowTest, ACompanionPagesRefusalReachesTheStandaloneAndTheBoardsPages)
{
    auto standalone = openStandalone();
    auto board = std::make_shared<platform::View>();
    board->setFrame({{0, 0}, {1000, 700}});
    auto embedded = MeetingAssistantEmbeddedHost::make(board, 48, 4, coordinator);
    const auto boardWeb = lastWebView();
    companion().show();
    fromCompanion(R"({"type":"cancelRecording"})");
    for (const auto& web : {standalone.web, boardWeb, companionWeb()})
        EXPECT_EQ(pageRefusals(*web), CompanionEvents{"cancel_unavailable"});
    embedded->tearDown();
}

TEST_F(MeetingCompanionWindowTest, CollapsingShrinksToTheCompactStripAndTheWindowRequestsAreHeard)
{
    companion().show();
    const auto window = companion().window();
    const auto trailingIsPage = [&] {
        const auto& strip = *companion().page()->dragArea();
        return !strip.isHit({strip.bounds().size.width - 10, 5});
    };
    EXPECT_EQ(companion().page()->dragArea()->frame().size.height, 44);
    EXPECT_TRUE(trailingIsPage());
    fromCompanion(R"({"type":"toggleWindowCollapse","collapsed":true})");
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_TRUE(companion().isCollapsed());
    EXPECT_EQ(window->frame().size, (platform::Size{280, 64}));
    EXPECT_FALSE(trailingIsPage());
    fromCompanion(R"({"type":"toggleWindowCollapse","collapsed":false})");
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_FALSE(companion().isCollapsed());
    EXPECT_EQ(window->frame().size, (platform::Size{420, 680}));
    EXPECT_TRUE(trailingIsPage());

    fromCompanion(R"({"type":"setCompanionPaneExtent","width":320})");
    EXPECT_EQ(window->frame().size, (platform::Size{420, 680}));
    // The page's header height is taken only within the page.
    const auto& strip = *companion().page()->dragArea();
    for (const auto& length : pageLengths()) {
        SCOPED_TRACE(json::write(length));
        fromCompanion(json::write(boost::json::object{{"type", "chromeHeight"}, {"height", length}}));
        EXPECT_GT(strip.frame().size.height, 0);
        EXPECT_GE(strip.frame().minY(), 0);
        EXPECT_LE(strip.frame().maxY(), companion().page()->webView()->bounds().size.height);
    }
    fromCompanion(R"({"type":"chromeHeight","height":52.5})");
    EXPECT_EQ(strip.frame().size.height, 52.5);
    fromCompanion(R"({"type":"minimizeWindow"})");
    EXPECT_TRUE(window->isMiniaturized());
}

TEST_F(MeetingCompanionWindowTest, TheFolderPickerLendsTheChosenPathsToThePage)
{
    companion().show();
    const auto web = companionWeb();
    pageEvents(*web);
    fromCompanion(R"({"type":"pickCompanionFolder"})");
    ASSERT_EQ(platform->filePanels->openPanels().size(), 1u);
    auto& panel = *platform->filePanels->openPanels().back();
    EXPECT_TRUE(panel.isRunning());
    EXPECT_FALSE(panel.sheetWindowNumber());
    EXPECT_EQ(panel.level(), platform::WindowLevel::modalPanel);
    EXPECT_TRUE(panel.canChooseFiles() && panel.canChooseDirectories() && panel.allowsMultipleSelection());
    EXPECT_EQ(panel.prompt(), "Use as Context");
    EXPECT_EQ(panel.message(),
              "Choose folders or files the Companion may search during this meeting. They are only read, never changed.");
    EXPECT_TRUE(panel.appearance());
    panel.choose({"file:///Users/me/Notes", "file:///Users/me/Plan%20B.md"});
    const auto bodies = pageEventBodies(*web);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].at("script"), "window.nuvloMeetingAssistant?.onFilesDropped(event)");
    EXPECT_EQ(bodies[0].at("event"), (boost::json::object{{"paths", boost::json::array{"/Users/me/Notes", "/Users/me/Plan B.md"}},
                                                          {"source", "picker"}}));

    fromCompanion(R"({"type":"pickCompanionFolder"})");
    platform->filePanels->openPanels().back()->cancel();
    fromCompanion(R"({"type":"pickCompanionFolder"})");
    platform->filePanels->openPanels().back()->choose({});
    EXPECT_EQ(pageEventBodies(*web).size(), 0u);
}

} // namespace
} // namespace nuvlo::testing
