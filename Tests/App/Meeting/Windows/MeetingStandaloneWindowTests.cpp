// The standalone meeting window: one panel per opening, attached while open; its minimum width
// following the sidebar and the companion pane, the animated widening on the virtual clock, user
// resizes held at the minimum; and the hand-over to and from the board's embedded copy.
#include <gtest/gtest.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingAssistantWindowController.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "MeetingWindowsTest.h"
#include "Platform/Headless/HeadlessApplication.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/View.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingAssistantWebView;
using meeting::MeetingAssistantWindowController;

class MeetingStandaloneWindowTest : public MeetingWindowsTest {
protected:
    static constexpr runtime::Duration companionAnimation = std::chrono::milliseconds(400);
    static constexpr runtime::Duration halfTheAnimation = companionAnimation / 2;

    MeetingStandaloneWindowTest() { writeMeetingPage(MeetingAssistantWebView::meetingEntry); }

    MeetingAssistantWindowController& open()
    {
        coordinator->showStandaloneWebMeeting();
        env.runUntilIdle();
        return *coordinator->webWindowController();
    }

    platform::headless::HeadlessWindow& panel()
    {
        return dynamic_cast<platform::headless::HeadlessWindow&>(*coordinator->standaloneWindow());
    }

    std::shared_ptr<platform::headless::HeadlessWebView> standalonePage()
    {
        return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(
            coordinator->webWindowController()->page()->webView());
    }

    void post(boost::json::object body) { postFromPage(*standalonePage(), std::move(body)); }

    double minimumWidth() { return panel().sizeLimits().minSize.width; }

    // Moves the expanded window so its left edge is at `x`, at its current size.
    void placeAt(double x)
    {
        auto frame = panel().frame();
        frame.origin.x = x;
        panel().setFrame(frame, false);
    }

    void askForCompanionExtent(double width) { post({{"type", "setCompanionPaneExtent"}, {"width", width}}); }
    // Left edge at 100, then widened by 320 for the companion pane to its end.
    MeetingAssistantWindowController& openWidenedForTheCompanion()
    {
        auto& window = open();
        placeAt(100);
        askForCompanionExtent(320);
        env.fastForwardBy(companionAnimation);
        env.runUntilIdle();
        return window;
    }

    void collapseSidebar(bool collapsed) { post({{"type", "setSidebarCollapsed"}, {"collapsed", collapsed}}); }

    // Whether the drag strip takes a point 100 points from its trailing end.
    static bool trailingEndDrags(const MeetingAssistantWindowController& window)
    {
        const auto& strip = window.page()->dragArea();
        return strip->isHit({strip->bounds().size.width - 100, 10});
    }
};

TEST_F(MeetingStandaloneWindowTest, ShowingMakesOneFloatingPanelThatCountsAsVisibleUntilItCloses)
{
    auto& window = open();
    const auto kept = coordinator->standaloneWindow();
    auto& shown = panel();
    EXPECT_EQ(shown.title(), "Vuvorediz");
    EXPECT_EQ(shown.frame().size, (platform::Size{920, 640}));
    EXPECT_EQ(shown.level(), platform::WindowLevel::floating);
    EXPECT_TRUE(shown.style().isPanel && shown.style().borderless && shown.style().resizable);
    EXPECT_TRUE(shown.traits().floatingPanel && !shown.traits().becomesKeyOnlyIfNeeded && shown.traits().worksWhenModal);
    EXPECT_EQ(shown.traits().collectionBehavior,
              (platform::WindowCollectionBehavior{.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true}));
    EXPECT_EQ(shown.sizeLimits().minSize, (platform::Size{826, 606}));
    EXPECT_TRUE(shown.isKeyWindow());
    EXPECT_TRUE(MeetingPresentationCoordinator::shared().isStandaloneVisible());
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    ASSERT_EQ(shown.webViews().size(), 1u);
    EXPECT_EQ(shown.webViews().front(), window.page()->webView());

    // A second show only brings the window back.
    shown.miniaturize();
    coordinator->showStandaloneWebMeeting();
    EXPECT_FALSE(shown.isMiniaturized());
    EXPECT_EQ(coordinator->webWindowController().get(), &window);
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);

    // The page's ready message and an appearance change each get a full snapshot.
    pageEvents(*standalonePage());
    post({{"type", "reactReady"}, {"protocolVersion", 4}});
    EXPECT_TRUE(pageEvent(*standalonePage(), "snapshot"));
    AppearanceRefreshCoordinator::shared().refreshAll();
    EXPECT_TRUE(pageEvent(*standalonePage(), "snapshot"));

    // The page closes its window: the last page leaves, and the next show builds anew.
    post({{"type", "closeWindow"}});
    EXPECT_TRUE(shown.isClosed());
    EXPECT_FALSE(MeetingPresentationCoordinator::shared().isStandaloneVisible());
    EXPECT_FALSE(coordinator->webWindowController());
    EXPECT_FALSE(coordinator->viewModel());
    open();
    EXPECT_NE(coordinator->standaloneWindow(), kept);
    EXPECT_EQ(coordinator->presentations().size(), 1u);
}

TEST_F(MeetingStandaloneWindowTest, ACoordinatorLetGoWithItsWindowOpenIsFreedAndTheWindowClosesWithIt)
{
    open();
    const auto window = coordinator->standaloneWindow();
    const std::weak_ptr<meeting::MeetingSessionCoordinator> released = coordinator;
    coordinator.reset();
    EXPECT_FALSE(released.lock());
    EXPECT_TRUE(window->isClosed());
}

TEST_F(MeetingStandaloneWindowTest, TheCompanionPaneWidensTheWindowOverFourTenthsOfASecondWithinTheVisibleFrame)
{
    struct Case {
        const char* name;
        double left;
        double extent;
        platform::Rect frame;
        double growth;
    };
    // The headless screen's visible frame is 1440 wide from x 0.
    const Case cases[] = {
        {"room on the right", 100, 320, {{100, 0}, {1240, 640}}, 320},
        {"100 points from the right edge", 420, 320, {{200, 0}, {1240, 640}}, 320},
        {"beyond the visible width", 0, 1000, {{0, 0}, {1440, 640}}, 520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& window = open();
        placeAt(c.left);
        const double y = panel().frame().origin.y;
        askForCompanionExtent(c.extent);
        EXPECT_TRUE(panel().isAnimatingFrame());
        EXPECT_EQ(minimumWidth(), 826) << "the minimum waits for the animation";
        env.fastForwardBy(halfTheAnimation);
        // The curve makes most of the change in the first half of the time.
        EXPECT_GT(panel().frame().size.width, 920 + 0.9 * (c.frame.size.width - 920));
        EXPECT_LT(panel().frame().size.width, c.frame.size.width);
        env.fastForwardBy(halfTheAnimation);
        env.runUntilIdle();
        EXPECT_FALSE(panel().isAnimatingFrame());
        EXPECT_EQ(panel().frame(), (platform::Rect{{c.frame.origin.x, y}, c.frame.size}));
        EXPECT_EQ(window.companionGrowth(), c.growth);
        EXPECT_EQ(minimumWidth(), 826 + c.growth);
        panel().close();
    }
}

TEST_F(MeetingStandaloneWindowTest, AClosedCompanionPaneNarrowsTheWindowBackWithTheMinimumAtItsBase)
{
    auto& window = openWidenedForTheCompanion();
    ASSERT_EQ(panel().frame().size.width, 1240);

    askForCompanionExtent(0);
    EXPECT_EQ(window.companionGrowth(), 0);
    EXPECT_EQ(minimumWidth(), 826);
    env.fastForwardBy(halfTheAnimation);
    EXPECT_LT(panel().frame().size.width, 1240);
    EXPECT_EQ(minimumWidth(), 826);
    env.fastForwardBy(halfTheAnimation);
    env.runUntilIdle();
    EXPECT_EQ(panel().frame().size.width, 920);
    EXPECT_EQ(window.companionGrowth(), 0);
    EXPECT_EQ(minimumWidth(), 826);

    // The same extent again changes nothing.
    askForCompanionExtent(0);
    EXPECT_FALSE(panel().isAnimatingFrame());
    EXPECT_EQ(panel().frame().size.width, 920);
}

TEST_F(MeetingStandaloneWindowTest, TheSidebarMovesTheMinimumAndAUserResizeIsHeldAtIt)
{
    auto& window = openWidenedForTheCompanion();

    // Collapsed: the minimum drops to 480 + growth; the window keeps its width.
    collapseSidebar(true);
    EXPECT_EQ(minimumWidth(), 800);
    EXPECT_EQ(panel().frame().size.width, 1240);
    EXPECT_EQ(panel().userResize({700, 500}), (platform::Size{800, 606}));
    EXPECT_EQ(panel().userResize({900, 640}), (platform::Size{900, 640}));

    // Shown again: the minimum rises to 826 + growth and the narrower window widens to it.
    collapseSidebar(false);
    EXPECT_EQ(minimumWidth(), 1146);
    EXPECT_EQ(panel().frame().size.width, 1146);
    EXPECT_FALSE(panel().lastFrameChangeWasAnimated());
    EXPECT_EQ(panel().userResize({1000, 640}), (platform::Size{1146, 640}));

    // Collapsed to its strip, the window takes any size and ignores the companion pane.
    post({{"type", "toggleWindowCollapse"}, {"collapsed", true}});
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_TRUE(window.isCollapsed());
    EXPECT_FALSE(trailingEndDrags(window)) << "128 points at the strip's end stay with the page";
    const auto strip = panel().frame();
    EXPECT_EQ(strip.size, (platform::Size{300, 70}));
    EXPECT_EQ(panel().userResize({320, 80}), (platform::Size{320, 80}));
    askForCompanionExtent(0);
    EXPECT_EQ(window.companionGrowth(), 320);
    EXPECT_FALSE(panel().isAnimatingFrame());

    // Expanded again, the companion pane is followed once more.
    post({{"type", "toggleWindowCollapse"}, {"collapsed", false}});
    env.fastForwardBy(std::chrono::seconds(2));
    EXPECT_EQ(panel().frame().size.width, 1146);
    EXPECT_FALSE(window.isCollapsed());
    EXPECT_TRUE(trailingEndDrags(window));
    askForCompanionExtent(0);
    env.fastForwardBy(companionAnimation);
    env.runUntilIdle();
    EXPECT_EQ(window.companionGrowth(), 0);
}

TEST_F(MeetingStandaloneWindowTest, EveryAssignmentOfAPresentationFlagIsHeardAlsoWhenItKeepsItsValue)
{
    auto& presentation = MeetingPresentationCoordinator::shared();
    std::vector<std::pair<bool, bool>> heard; // standalone, board
    presentation.observers["test"] = [&] { heard.emplace_back(presentation.isStandaloneVisible(), presentation.isBoardVisible()); };
    presentation.setBoardVisible(false);
    presentation.setBoardVisible(true);
    presentation.setBoardVisible(true);
    presentation.setStandaloneVisible(false);
    presentation.observers.erase("test");
    presentation.setBoardVisible(false);
    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}, {false, true}, {false, true}}));
}

// Acts as the board's meetings surface: embeds the page unless the standalone window is showing,
// noting how many pages the session held just after each embedding.
class MeetingStandaloneHandoverTest : public MeetingStandaloneWindowTest {
protected:
    static constexpr const char* observerID = "test-board";

    ~MeetingStandaloneHandoverTest() override
    {
        auto& presentation = MeetingPresentationCoordinator::shared();
        presentation.observers.erase(observerID);
        presentation.setBoardVisible(false);
        if (embedded)
            embedded->tearDown();
    }

    void activateBoard()
    {
        boardWindow = platform->windows->makeWindow({{0, 0}, {1000, 700}}, {});
        boardView = std::make_shared<platform::View>();
        boardView->setFlipped(true);
        boardView->setFrame({{0, 0}, {1000, 700}});
        boardWindow->contentView()->addSubview(boardView);
        auto& presentation = MeetingPresentationCoordinator::shared();
        presentation.observers[observerID] = [this] { reconcile(); };
        presentation.setBoardVisible(true);
    }

    void reconcile()
    {
        if (MeetingPresentationCoordinator::shared().isStandaloneVisible()) {
            if (auto host = std::exchange(embedded, nullptr))
                host->tearDown();
            return;
        }
        if (embedded)
            return;
        embedded = MeetingAssistantEmbeddedHost::make(boardView, 48, 4, coordinator);
        pagesAfterEmbedding.push_back(coordinator->presentations().size());
    }

    std::shared_ptr<platform::Window> boardWindow;
    std::shared_ptr<platform::View> boardView;
    std::shared_ptr<MeetingAssistantEmbeddedHost> embedded;
    std::vector<std::size_t> pagesAfterEmbedding;
};

TEST_F(MeetingStandaloneHandoverTest, ShowingTheMeetingWhileTheBoardEmbedsItRaisesTheBoardWindow)
{
    activateBoard();
    ASSERT_TRUE(embedded);
    boardWindow->miniaturize();
    coordinator->showWebMeeting();
    EXPECT_FALSE(boardWindow->isMiniaturized());
    EXPECT_TRUE(boardWindow->isKeyWindow());
    EXPECT_TRUE(platform->application->isActive());
    EXPECT_FALSE(coordinator->webWindowController());
    EXPECT_EQ(coordinator->presentations().size(), 1u);
}

TEST_F(MeetingStandaloneHandoverTest, ARecordingSurvivesTheMeetingMovingOutOfTheBoardAndBack)
{
    activateBoard();
    const auto recorder = coordinator->viewModel();
    ASSERT_TRUE(recorder);
    startRecording();
    ASSERT_TRUE(recorder->isRecording.get());

    // The window attaches before the board's copy leaves.
    coordinator->showStandaloneWebMeeting();
    env.runUntilIdle();
    EXPECT_FALSE(embedded);
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    EXPECT_EQ(coordinator->viewModel(), recorder);
    EXPECT_TRUE(recorder->isRecording.get());

    // Closing it (Command-W) embeds the board's copy again before its own page leaves.
    EXPECT_TRUE(panel().performKeyEquivalent({.modifiers = platform::KeyModifiers::command,
                                              .characters = "w",
                                              .charactersIgnoringModifiers = "w",
                                              .windowNumber = panel().windowNumber()}));
    env.runUntilIdle();
    ASSERT_TRUE(embedded);
    EXPECT_EQ(pagesAfterEmbedding, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    EXPECT_EQ(coordinator->viewModel(), recorder);
    EXPECT_TRUE(recorder->isRecording.get());
    EXPECT_FALSE(MeetingPresentationCoordinator::shared().isStandaloneVisible());
    recorder->stopRecording(false);
    env.runUntilIdle();
}

} // namespace
} // namespace nuvlo::testing
