// The conversation widget, detached conversation windows and the routing between them and the
// board, against the stand-in's widget settings, in virtual time.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "App/Conversation/ConversationPresentationRouter.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "App/Conversation/ConversationWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/KeyEvents.h"
#include "Platform/Window.h"
#include "Platform/Headless/HeadlessKeyEvents.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::Rect;

constexpr const char* widgetSettingsPath = "/settings/conversation-widget";

class ConversationWindows : public NuvloBoardTest {
protected:
    ConversationWindows()
    {
        platform->windows->setScreens({{7, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 900}}}});
        seedWidget(R"({"is_sidebar_collapsed":false})");
    }
    ~ConversationWindows() override
    {
        if (const auto& board = delegate->statusBarManager->windowCoordinator.nuvloBoardWindowController())
            board->dismiss();
    }

    void seedWidget(const std::string& settings)
    {
        // The manager's show reads them afresh.
        backend->seedSettings(widgetSettingsPath, settings);
    }
    ConversationWindowController& widget() { return ConversationWidgetManager::shared().controller(); }
    // The bodies of the settings writes so far.
    std::vector<boost::json::value> widgetWrites() const
    {
        std::vector<boost::json::value> writes;
        for (const auto& request : requestsTo(widgetSettingsPath))
            if (request.method == "PUT")
                writes.push_back(json::parse(request.body));
        return writes;
    }
    void showWidget(std::optional<std::string> id = std::nullopt)
    {
        ConversationWidgetManager::shared().show(std::move(id));
        env.settle();
        env.fastForwardBy(10ms);
    }
};

TEST_F(ConversationWindows, TheWidgetOpensCentredAtItsDefaultSizeOrWhereItWasPulledInsideTheScreen)
{
    showWidget();
    auto panel = widget().panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), (Rect{{370, 150}, {700, 600}}));
    EXPECT_EQ(panel->title(), "Conversation");
    EXPECT_TRUE(panel->traits().collectionBehavior.stationary);
    EXPECT_TRUE(ConversationPresentationCoordinator::shared().isStandaloneVisible());
    panel->close();
    env.settle();
    EXPECT_FALSE(ConversationPresentationCoordinator::shared().isStandaloneVisible());

    seedWidget(R"({"is_sidebar_collapsed":false,"widget_size":[700,600],"widget_position":[-500,10000,99]})");
    showWidget();
    EXPECT_EQ(widget().panel()->frame(), (Rect{{0, 300}, {700, 600}}));
    const auto lines = printedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "📏 Restoring saved conversation widget size: 700.0 x 600.0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "📍 Restoring saved conversation widget position: 0.0, 300.0 on screen 99"),
              lines.end());
}

TEST_F(ConversationWindows, MovesAndResizesAreSavedAfterHalfASecondOfQuietAndNoSizeWhileCollapsed)
{
    showWidget();
    auto panel = widget().panel();
    // A resize, then a move with another resize: one save of each, after the last change.
    panel->setFrame({{370, 150}, {720, 610}});
    env.fastForwardBy(200ms);
    panel->setFrame({{100, 100}, {730, 620}});
    env.fastForwardBy(499ms);
    EXPECT_TRUE(widgetWrites().empty());
    env.fastForwardBy(1ms);
    env.fastForwardBy(100ms);
    auto saved = widgetWrites();
    std::sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return json::write(a) < json::write(b); });
    EXPECT_EQ(saved, (std::vector<boost::json::value>{json::parse(R"({"widget_position":[100,100,7]})"),
                                                      json::parse(R"({"widget_size":[730,620]})")}));

    widget().setCollapsed(true);
    env.fastForwardBy(2s);
    const auto before = widgetWrites().size();
    panel->setFrame({{50, 60}, panel->frame().size});
    env.fastForwardBy(2s);
    const auto writes = widgetWrites();
    ASSERT_EQ(writes.size(), before + 1) << "the move only";
    EXPECT_TRUE(writes.back().as_object().contains("widget_position"));
}

TEST_F(ConversationWindows, ThePageClosesByHidingWhileCommandWTearsDownAndTheHotKeyRebuilds)
{
    showWidget();
    const auto panel = widget().panel();
    const auto page = widget().webViewHost();
    EXPECT_TRUE(panel->isVisible());
    postBoard(*page, {{"type", "requestWindowClose"}});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(ConversationPresentationCoordinator::shared().isStandaloneVisible());
    widget().toggle();
    EXPECT_EQ(widget().webViewHost(), page) << "the same page comes back";
    EXPECT_TRUE(panel->isVisible());

    // Command-W closes the window outright.
    platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                          .charactersIgnoringModifiers = "w", .windowNumber = panel->windowNumber()});
    env.settle();
    EXPECT_FALSE(widget().panel());
    widget().toggle();
    env.settle();
    EXPECT_TRUE(widget().panel() && widget().panel() != panel);
}

TEST_F(ConversationWindows, DetachedThreadsOpenBesideTheirOriginAndEveryBoardPageHearsTheList)
{
    auto board = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                         NuvloBoardConversationPresentation::global);
    makeBoardReady(*board);
    auto origin = platform->windows->makeWindow({{100, 100}, {500, 400}}, {});
    board->hostWindow = origin;
    auto& threads = DetachedConversationThreadWindowManager::shared();
    postBoard(*board, {{"type", "openConversationThreadWindow"}, {"conversationId", "b"}});
    threads.open("a", nullptr);
    threads.open("", nullptr);
    EXPECT_EQ(takeEvents(*board, "onDetachedConversationsChanged"),
              (std::vector<boost::json::object>{{{"conversationIds", {"b"}}}, {{"conversationIds", {"a", "b"}}}}));
    EXPECT_EQ(threads.controller("b")->window()->frame(), (Rect{{128, 72}, {600, 440}}));
    EXPECT_EQ(threads.controller("a")->window()->frame(), (Rect{{448, 202}, {600, 440}}));
    auto far = platform->windows->makeWindow({{1300, 400}, {100, 100}}, {});
    threads.open("c", far);
    EXPECT_EQ(threads.controller("c")->window()->frame().origin.x, 840);

    // A new board page starts with the open threads; closing one reports the rest.
    auto later = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                         NuvloBoardConversationPresentation::global);
    EXPECT_EQ(later->detachedConversationIds(), (std::vector<std::string>{"a", "b", "c"}));
    takeEventNames(*board);
    threads.controller("b")->window()->close();
    EXPECT_EQ(takeEvents(*board, "onDetachedConversationsChanged"),
              (std::vector<boost::json::object>{{{"conversationIds", {"a", "c"}}}}));
    later->tearDown();
    board->tearDown();
}

TEST_F(ConversationWindows, RoutingPrefersTheVisibleWidgetThenTheBoardThenADetachedWindow)
{
    auto& presentation = ConversationPresentationCoordinator::shared();
    auto& threads = DetachedConversationThreadWindowManager::shared();
    EXPECT_FALSE(ConversationPresentationRouter::showConversation(" \n", nullptr));
    threads.open("c-1", nullptr);
    const auto thread = threads.controller("c-1")->window();
    thread->miniaturize();

    // Neither surface: the detached window comes forward, no widget.
    EXPECT_TRUE(ConversationPresentationRouter::showConversation("c-1", nullptr));
    EXPECT_FALSE(thread->isMiniaturized());
    EXPECT_FALSE(ConversationWidgetManager::shared().windowController);

    // The board's surface is active: the board opens and navigates.
    presentation.isBoardVisible = true;
    EXPECT_TRUE(ConversationPresentationRouter::showConversation(" c-1 ", nullptr));
    const auto& board = delegate->statusBarManager->windowCoordinator.nuvloBoardWindowController();
    ASSERT_TRUE(board && board->panel()->isVisible());
    EXPECT_EQ(board->webViewHost()->pendingAgentTaskOriginNavigation(),
              std::pair(std::string("conversation"), std::string(" c-1 ")));

    // The visible widget takes every request, even one with a detached window.
    showWidget();
    takeEventNames(*widget().webViewHost());
    makeBoardReady(*widget().webViewHost());
    EXPECT_TRUE(ConversationPresentationRouter::showConversation("c-1", nullptr));
    env.settle();
    env.fastForwardBy(10ms);
    EXPECT_EQ(takeEvents(*widget().webViewHost(), "onNavigateToAgentTaskOrigin"),
              (std::vector<boost::json::object>{{{"originType", "conversation"}, {"originId", "c-1"}}}));
}

TEST_F(ConversationWindows, TheBoardsConversationSurfaceFollowsTheWidgetsLease)
{
    auto board = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                         NuvloBoardConversationPresentation::global);
    makeBoardReady(*board);
    showWidget();
    postBoard(*board, {{"type", "activateBoardConversationSurface"}});
    EXPECT_TRUE(ConversationPresentationCoordinator::shared().isBoardVisible);
    EXPECT_EQ(takeEvents(*board, "onBoardConversationAvailabilityChanged"),
              (std::vector<boost::json::object>{{{"availability", "unavailable"}}}));
    widget().panel()->miniaturize();
    EXPECT_EQ(takeEvents(*board, "onBoardConversationAvailabilityChanged"),
              (std::vector<boost::json::object>{{{"availability", "available"}}}));
    widget().panel()->deminiaturize();
    EXPECT_EQ(takeEvents(*board, "onBoardConversationAvailabilityChanged"),
              (std::vector<boost::json::object>{{{"availability", "unavailable"}}}));
    // A detached thread takes no lease.
    DetachedConversationThreadWindowManager::shared().open("t", nullptr);
    EXPECT_TRUE(takeEvents(*board, "onBoardConversationAvailabilityChanged").empty());
    board->tearDown();
    EXPECT_FALSE(ConversationPresentationCoordinator::shared().isBoardVisible);
    EXPECT_TRUE(ConversationPresentationCoordinator::shared().observers.empty());
}

} // namespace
} // namespace nuvlo::testing
