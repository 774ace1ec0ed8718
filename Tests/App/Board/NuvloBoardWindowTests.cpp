// The board's windows: the main board and the detached to-dos window, their placement, collapse,
// fade-in and close, and the window coordinator that owns them.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/DetachedNuvloBoardTabWindowManager.h"
#include "App/Board/NuvloBoardNativeTabWindowRegistry.h"
#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::Rect;

class NuvloBoardWindows : public NuvloBoardTest {
protected:
    NuvloBoardWindows()
    {
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                       {2, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1050}}}});
    }
    ~NuvloBoardWindows() override
    {
        auto& coordinator = windowCoordinator();
        if (auto* manager = coordinator.detachedNuvloBoardTabWindowManager())
            for (const auto& id : manager->detachedTabIds())
                manager->controller(id)->dismiss();
        if (const auto& board = coordinator.nuvloBoardWindowController())
            board->dismiss();
        AestheticSystem::restoreInitialValues();
    }
    StatusBarWindowCoordinator& windowCoordinator() { return delegate->statusBarManager->windowCoordinator; }
};

TEST_F(NuvloBoardWindows, TheMainBoardOpensCentredOnTheMainScreenAndTheToDosUnderThePointer)
{
    platform->windows->setMouseLocation({2000, 500});
    delegate->statusBarManager->openNuvloBoard();
    EXPECT_EQ(logLinesContaining("Opening NuvloBoard from status menu"), 1u);
    EXPECT_EQ(logLinesContaining("Coordinator received NuvloBoard show request"), 1u);
    const auto board = windowCoordinator().nuvloBoardWindowController()->panel();
    EXPECT_EQ(board->title(), "Nuvlo");
    EXPECT_EQ(board->frame(), (Rect{{160, 77.5}, {1120, 720}}));
    EXPECT_EQ(board->sizeLimits().minSize, (platform::Size{760, 520}));
    EXPECT_EQ(board->level(), platform::WindowLevel::floating);
    EXPECT_TRUE(board->traits().collectionBehavior.canJoinAllSpaces && board->traits().movableByBackground);
    EXPECT_TRUE(board->isKeyWindow());

    windowCoordinator().openNuvloBoardAgentTaskOriginTab("todos", "todo", "t-1");
    const auto todos = windowCoordinator().detachedNuvloBoardTabWindowManager()->controller("todos");
    ASSERT_TRUE(todos);
    EXPECT_EQ(todos->panel()->title(), "Nuvlo \u2014 To-Dos");
    EXPECT_EQ(todos->panel()->frame(), (Rect{{1840, 165}, {1120, 720}}));
    EXPECT_EQ(todos->panel()->sizeLimits().minSize, (platform::Size{970, 520}));
    EXPECT_EQ(todos->webViewHost()->pendingAgentTaskOriginNavigation(), std::pair(std::string("todo"), std::string("t-1")));

    // With the pointer over no screen, the main screen.
    EXPECT_EQ(NuvloBoardWindowController::screenFrame("todos", {-5, -5}, {{{{0, 0}, {10, 10}}, {{0, 0}, {10, 8}}}}), std::nullopt);
    EXPECT_EQ(NuvloBoardWindowController::screenFrame(std::nullopt, {5, 5}, {{{{0, 0}, {10, 10}}, {{0, 0}, {10, 8}}}}),
              std::nullopt);
}

TEST_F(NuvloBoardWindows, TheDetachedTabsAreReportedToTheMainBoardAsTheyOpenAndClose)
{
    windowCoordinator().openNuvloBoard();
    const auto board = windowCoordinator().nuvloBoardWindowController();
    makeBoardReady(*board->webViewHost());
    board->webViewHost()->onDetachTab("todos");
    EXPECT_EQ(takeEvents(*board->webViewHost(), "onDetachedBoardTabsChanged"),
              (std::vector<boost::json::object>{{{"detachedTabIds", {"todos"}}}}));
    auto* manager = windowCoordinator().detachedNuvloBoardTabWindowManager();
    // Opening it again only brings it forward: no origin without both parts, no report.
    const auto todos = manager->controller("todos");
    todos->panel()->miniaturize();
    manager->openOrFocus("todos", std::string("todo"), std::nullopt);
    EXPECT_FALSE(todos->panel()->isMiniaturized());
    EXPECT_FALSE(todos->webViewHost()->pendingAgentTaskOriginNavigation());
    EXPECT_TRUE(takeEvents(*board->webViewHost(), "onDetachedBoardTabsChanged").empty());

    manager->openOrFocus("chats");
    EXPECT_EQ(logLinesContaining("[DetachedNuvloBoardTabWindowManager] Rejected unregistered Board-window tabId: chats"), 1u);
    EXPECT_EQ(manager->detachedTabIds(), std::vector<std::string>{"todos"});

    // Command-W closes the window; the board hears of it once the close has returned.
    todos->panel()->close();
    env.settle();
    EXPECT_FALSE(manager->controller("todos"));
    EXPECT_EQ(takeEvents(*board->webViewHost(), "onDetachedBoardTabsChanged"),
              (std::vector<boost::json::object>{{{"detachedTabIds", boost::json::array()}}}));
    windowCoordinator().openNuvloBoard();
    EXPECT_EQ(takeEvents(*board->webViewHost(), "onDetachedBoardTabsChanged"),
              (std::vector<boost::json::object>{{{"detachedTabIds", boost::json::array()}}}));
}

TEST_F(NuvloBoardWindows, ThePageFadesInOnceReadyAndTheWindowCollapsesToItsScaledHeader)
{
    AestheticUserValues values = AestheticSystem::user();
    values.textScale = 1.25;
    AestheticSystem::load(values);
    windowCoordinator().openNuvloBoard();
    const auto board = windowCoordinator().nuvloBoardWindowController();
    const auto& view = board->webViewHost()->webView();
    EXPECT_EQ(view->alphaValue(), 0);
    postBoard(*board->webViewHost(), {{"type", "nuvloBoardThemeApplied"}});
    env.fastForwardBy(125ms);
    EXPECT_GT(view->alphaValue(), 0);
    EXPECT_LT(view->alphaValue(), 1);
    env.fastForwardBy(125ms);
    EXPECT_EQ(view->alphaValue(), 1);

    postBoard(*board->webViewHost(), {{"type", "requestWindowCollapse"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(board->panel()->frame().size, (platform::Size{375, 85}));
    postBoard(*board->webViewHost(), {{"type", "requestWindowExpand"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(board->panel()->frame().size, NuvloBoardWindowController::contentSize);
}

TEST_F(NuvloBoardWindows, ToggleHidesAKeyBoardAndShowsItAgainAndClosingRebuildsIt)
{
    windowCoordinator().toggleNuvloBoard();
    const auto board = windowCoordinator().nuvloBoardWindowController();
    const auto panel = board->panel();
    EXPECT_TRUE(panel->isVisible() && panel->isKeyWindow());
    windowCoordinator().toggleNuvloBoard();
    EXPECT_FALSE(panel->isVisible());
    windowCoordinator().toggleNuvloBoard();
    EXPECT_TRUE(panel->isVisible() && panel->isKeyWindow());
    EXPECT_EQ(board->panel(), panel);

    postBoard(*board->webViewHost(), {{"type", "requestWindowClose"}});
    EXPECT_FALSE(board->panel());
    windowCoordinator().openNuvloBoard();
    EXPECT_EQ(windowCoordinator().nuvloBoardWindowController(), board);
    EXPECT_TRUE(board->panel() && board->panel() != panel);
}

TEST_F(NuvloBoardWindows, TheNativeTabRegistryRunsOnlyItsOwnOpeners)
{
    std::vector<std::string> opened;
    const NuvloBoardNativeTabWindowRegistry::Openers openers{{"chats", [&] { opened.push_back("chats"); }}};
    EXPECT_TRUE(NuvloBoardNativeTabWindowRegistry::open("chats", openers));
    EXPECT_FALSE(NuvloBoardNativeTabWindowRegistry::open("todos", openers));
    EXPECT_EQ(opened, std::vector<std::string>{"chats"});
    EXPECT_EQ(logLinesContaining("[NuvloBoardNativeTabWindowRegistry] Rejected unregistered native tabId: todos"), 1u);
    // The meetings opener makes the one session coordinator and shows its window.
    EXPECT_TRUE(NuvloBoardNativeTabWindowRegistry::open("meetings"));
    const auto session = windowCoordinator().meetingSessionCoordinatorStorage();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->standaloneWindow()->isVisible());
    EXPECT_TRUE(NuvloBoardNativeTabWindowRegistry::open("meetings"));
    EXPECT_EQ(windowCoordinator().meetingSessionCoordinatorStorage(), session);
}

} // namespace
} // namespace nuvlo::testing
