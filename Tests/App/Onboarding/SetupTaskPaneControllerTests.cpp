// The setup window's task pane on the headless window server: how far the window widens and
// moves on its screen, when the pane refuses, a second task, closing, collapsing, the layout by
// frames and the pane's own look.
#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/Onboarding/SetupTaskPaneController.h"
#include "App/Onboarding/SetupTaskPaneView.h"
#include "Platform/Button.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Label.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/BackendClientTest.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {
namespace {

using platform::Rect;

class SetupTaskPaneControllerTest : public testing::BackendClientTest {
protected:
    SetupTaskPaneControllerTest()
    {
        platform::installEnvironment(headless.environment());
        AgentTaskResultWebView::hostOptions() = [] { return NuvloWebViewConfigurationFactory::Options{}; };
    }
    ~SetupTaskPaneControllerTest() override
    {
        pane.reset();
        window.reset();
        env.runUntilIdle();
        AgentTaskResultWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
        env.resetPlatformEnvironment();
    }

    // A setup window on one screen whose visible frame is `visible`.
    void open(Rect visible, Rect frame)
    {
        headless.windows->setScreens({{1, visible, visible}});
        window = CustomBorderlessWindow::make(*headless.windows, frame);
        auto limits = window->sizeLimits();
        limits.contentMinSize = {988, 672};
        window->setSizeLimits(limits);
        setup = std::make_shared<platform::View>(Rect{{0, 0}, frame.size});
        pane = std::make_shared<SetupTaskPaneController>(window, setup, 988);
        pane->containerView()->setFrame(window->contentView()->bounds());
        window->contentView()->addSubview(pane->containerView());
    }
    bool inContainer(const std::shared_ptr<platform::View>& view) const
    {
        const auto& views = pane->containerView()->subviews();
        return std::ranges::find(views, view) != views.end();
    }

    platform::headless::HeadlessPlatform headless{
        platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>()};
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> setup;
    std::shared_ptr<SetupTaskPaneController> pane;
};

TEST_F(SetupTaskPaneControllerTest, TheFirstTaskWidensTheWindowWithinTheScreenAndLaysOutThePaneBesideTheSetup)
{
    open({{0, 0}, {1920, 1080}}, {{600, 100}, {1188, 892}});
    ASSERT_TRUE(pane->show("t1", {}));
    EXPECT_EQ(window->frame(), (Rect{{212, 100}, {1708, 892}}));
    EXPECT_EQ(pane->paneWidth, 520);
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{1508, 672}));
    ASSERT_TRUE(pane->paneView() && pane->host());
    EXPECT_EQ(pane->paneView()->frame(), (Rect{{1184, 4}, {520, 884}}));
    EXPECT_EQ(setup->frame(), (Rect{{0, 0}, {1184, 892}}));
    EXPECT_EQ(pane->host()->layout(), AgentTaskResultEmbeddedHost::Layout{});

    // Laid out again when the window's size changes.
    window->setFrame({{0, 0}, {1800, 700}});
    EXPECT_EQ(pane->paneView()->frame(), (Rect{{1276, 4}, {520, 692}}));
    EXPECT_EQ(setup->frame().size, (platform::Size{1276, 700}));

    // A second task goes to the open result page.
    const auto host = pane->host();
    EXPECT_TRUE(pane->show("t2", {}));
    EXPECT_EQ(pane->host(), host);
    EXPECT_EQ(window->frame().size.width, 1800);
}

TEST_F(SetupTaskPaneControllerTest, TheWindowIsMovedIntoTheVisibleFrameAndANarrowScreenRefusesThePane)
{
    open({{0, 0}, {1920, 1080}}, {{-100, 50}, {1188, 892}});
    ASSERT_TRUE(pane->show("t1", {}));
    EXPECT_EQ(window->frame().origin, (platform::Point{0, 50}));

    pane.reset();
    open({{0, 0}, {1300, 1080}}, {{10, 50}, {1188, 892}});
    EXPECT_FALSE(pane->show("t1", {}));
    EXPECT_EQ(window->frame(), (Rect{{10, 50}, {1188, 892}}));
    EXPECT_FALSE(pane->paneView());
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{988, 672}));
    EXPECT_EQ(setup->frame(), (Rect{{0, 0}, {1188, 892}}));
}

TEST_F(SetupTaskPaneControllerTest, ClosingNarrowsTheWindowByThePaneButNotBelowItsMinimum)
{
    open({{0, 0}, {1920, 1080}}, {{600, 100}, {1188, 892}});
    ASSERT_TRUE(pane->show("t1", {}));
    pane->paneView()->closeButton()->performClick();
    EXPECT_EQ(window->frame(), (Rect{{212, 100}, {1188, 892}}));
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{988, 672}));
    EXPECT_FALSE(pane->paneView());
    EXPECT_FALSE(pane->host());
    EXPECT_EQ(pane->paneWidth, 0);
    EXPECT_EQ(setup->frame(), (Rect{{0, 0}, {1188, 892}}));

    ASSERT_TRUE(pane->show("t2", {}));
    window->setFrame({{0, 0}, {1300, 892}});
    pane->paneView()->closeButton()->performClick();
    EXPECT_EQ(window->frame().size.width, 988);
}

TEST_F(SetupTaskPaneControllerTest, CollapsingHidesThePaneAndKeepsItsResultPage)
{
    open({{0, 0}, {1920, 1080}}, {{600, 100}, {1188, 892}});
    ASSERT_TRUE(pane->show("t1", {}));
    const auto host = pane->host();
    const auto view = pane->paneView();
    pane->windowCollapseChanged(true);
    window->setFrame({{212, 928}, {300, 64}});
    EXPECT_FALSE(inContainer(view));
    EXPECT_EQ(setup->frame(), (Rect{{0, 0}, {300, 64}}));
    EXPECT_EQ(pane->host(), host);
    EXPECT_FALSE(pane->show("t2", {})) << "no pane while collapsed";

    window->setFrame({{212, 100}, {1708, 892}});
    pane->windowCollapseChanged(false);
    EXPECT_TRUE(inContainer(view));
    EXPECT_EQ(pane->paneView(), view);
    EXPECT_EQ(pane->host(), host);
    EXPECT_EQ(view->frame(), (Rect{{1184, 4}, {520, 884}}));
}

TEST(SetupTaskPaneView, TheCardHasItsTitleBarCloseButtonAndBody)
{
    SetupTaskPaneView card({{0, 0}, {520, 884}});
    EXPECT_EQ(card.layer().cornerRadius, 16);
    EXPECT_TRUE(card.layer().masksToBounds);
    EXPECT_EQ(card.layer().borderWidth, 1.5);
    EXPECT_EQ(card.layer().borderColor, platform::Color::system(platform::SystemColor::blue));
    EXPECT_EQ(card.titleLabel()->text(), "Task from setup");
    EXPECT_EQ(card.titleLabel()->fontWeight(), platform::FontWeight::semibold);
    EXPECT_EQ(card.closeButton()->accessibilityLabel(), "Close task pane");
    EXPECT_EQ(card.closeButton()->controlSize(), platform::ControlSize::small);
    EXPECT_EQ(card.bodyView()->frame(), (Rect{{0, 0}, {520, 840}}));
    EXPECT_EQ(card.dragArea()->frame(), (Rect{{0, 840}, {520, 44}}));
    const auto close = card.closeButton()->frame();
    EXPECT_EQ(close.maxX(), 508);
    EXPECT_EQ(close.midY(), 862);
    EXPECT_EQ(card.titleLabel()->frame().minX(), 16);
    EXPECT_EQ(card.titleLabel()->frame().maxX(), close.minX() - 8);
    int closed = 0;
    card.onCloseRequested = [&closed] { ++closed; };
    card.closeButton()->performClick();
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace nuvlo
