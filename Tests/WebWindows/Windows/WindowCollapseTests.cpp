#include <functional>

#include <gtest/gtest.h>

#include "Models/AppearanceSettings.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/PageWindowHost.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowFillController.h"

namespace nuvlo::testing {
namespace {

using platform::Rect;
using platform::Size;

// The headless screen: 1440 × 900 with a 25-point menu bar, so the usable area is 1440 × 875.
const Rect kVisible{{0, 0}, {1440, 875}};

class WindowCollapseTest : public PlatformTest {
protected:
    WindowCollapseTest() { AestheticSystem::restoreInitialValues(); }
    ~WindowCollapseTest() override { AestheticSystem::restoreInitialValues(); }

    std::shared_ptr<platform::Window> make(Rect frame)
    {
        auto window = CustomBorderlessWindow::make(*platform.windows, frame);
        window->setSizeLimits({{200, 150}, {2000, 2000}, {200, 150}, {2000, 2000}});
        return window;
    }

    // Runs every animation to its end on the virtual clock.
    void settle() { env.fastForwardBy(std::chrono::seconds(5)); }
};

TEST_F(WindowCollapseTest, CompactSizesFollowTheTextScaleAndTheWindow)
{
    struct Case {
        double scale;
        Rect frame;
        Size compact;
        Rect expected;
    };
    const std::vector<Case> cases{
        {1.0, {{100, 300}, {800, 500}}, {360, 48}, {{100, 752}, {360, 48}}},
        {1.25, {{100, 300}, {800, 500}}, {360, 48}, {{100, 740}, {450, 60}}},
        {0.9, {{100, 300}, {800, 500}}, {360, 48}, {{100, 752}, {360, 48}}},
        // Never wider than 400 points times the scale, nor than the window itself.
        {1.25, {{100, 300}, {800, 500}}, {420, 48}, {{100, 740}, {500, 60}}},
        {1.0, {{100, 300}, {300, 500}}, {360, 48}, {{100, 752}, {300, 48}}},
        // Equal distances keep the left edge; nearer the right keeps the right edge.
        {1.0, {{10, 300}, {1420, 500}}, {360, 48}, {{10, 752}, {360, 48}}},
        {1.0, {{900, 300}, {500, 500}}, {360, 48}, {{1040, 752}, {360, 48}}},
    };
    for (const auto& c : cases) {
        AppearanceSettings settings;
        settings.textScale = c.scale;
        AestheticSystem::load(settings.userValues());
        auto window = make(c.frame);
        WindowCollapseController controller(window, c.compact, {600, 400});
        controller.setCollapsed(true);
        EXPECT_TRUE(controller.isCollapsed());
        EXPECT_EQ(window->frame(), c.expected) << c.scale << " " << c.compact.width;
        EXPECT_EQ(window->sizeLimits().minSize, c.expected.size);
        EXPECT_EQ(window->sizeLimits().contentMaxSize, c.expected.size);
    }
}

TEST_F(WindowCollapseTest, AnUnmovedCompactWindowExpandsToItsExactFrame)
{
    const Rect original{{123.5, 301.25}, {812, 433}};
    auto window = make(original);
    WindowCollapseController controller(window, {360, 48}, {600, 400});
    controller.setCollapsed(true);
    controller.setCollapsed(true);
    controller.setCollapsed(false);
    EXPECT_FALSE(controller.isCollapsed());
    EXPECT_TRUE(window->isAnimatingFrame());
    settle();
    EXPECT_EQ(window->frame(), original);
    EXPECT_EQ(window->sizeLimits().minSize, (Size{200, 150}));
    EXPECT_TRUE(WindowChromeCollapse::inFlightExpandFrames().empty());
}

TEST_F(WindowCollapseTest, AMovedCompactWindowGrowsFromTheCornerNearestIt)
{
    auto window = make({{100, 300}, {800, 500}});
    WindowCollapseController controller(window, {360, 48}, {600, 400});
    controller.setCollapsed(true);
    // Dragged into the lower-right quarter: it grows up and to the left from its bottom-right corner.
    window->setFrame({{1000, 50}, {360, 48}}, false);
    controller.setCollapsed(false);
    settle();
    EXPECT_EQ(window->frame(), (Rect{{560, 50}, {800, 500}}));
    // Past the right edge no corner fits: the largest overlap, moved inside.
    EXPECT_EQ(WindowChromeCollapse::expandedFrame({{0, 0}, {800, 500}}, {{0, 0}, {360, 48}}, {{1200, 820}, {360, 48}},
                                                  kVisible),
              (Rect{{640, 368}, {800, 500}}));
}

TEST_F(WindowCollapseTest, CollapsingDuringAnExpandStopsItAndKeepsItsTarget)
{
    const Rect original{{100, 300}, {800, 500}};
    auto window = make(original);
    WindowCollapseController controller(window, {360, 48}, {600, 400});
    controller.setCollapsed(true);
    controller.setCollapsed(false);
    const auto duration = window->animationResizeTime(original);
    ASSERT_GT(duration, std::chrono::milliseconds(0));
    env.fastForwardBy(duration / 2);
    ASSERT_TRUE(window->isAnimatingFrame());
    const Rect halfway = window->frame();
    EXPECT_NE(halfway, original);

    controller.setCollapsed(true);
    EXPECT_FALSE(window->isAnimatingFrame());
    EXPECT_TRUE(WindowChromeCollapse::inFlightExpandFrames().empty());
    settle();
    controller.setCollapsed(false);
    settle();
    EXPECT_EQ(window->frame(), original);
}

TEST_F(WindowCollapseTest, AWindowClosedDuringItsCollapseOrExpandLeavesNoEntry)
{
    const std::vector<std::pair<std::string, std::function<void(platform::Window&, PageWindowHost&)>>> paths{
        {"close", [](platform::Window& window, PageWindowHost&) { window.close(); }},
        {"close button", [](platform::Window& window, PageWindowHost&) { window.performClose(); }},
        {"owner's dismiss", [](platform::Window&, PageWindowHost& host) { host.close(); }},
        {"quit", [](platform::Window&, PageWindowHost&) { PageWindowHost::closeAll(); }},
    };
    const Rect original{{100, 300}, {800, 500}};
    for (const bool expanding : {false, true}) {
        for (const auto& [name, close] : paths) {
            SCOPED_TRACE(name + (expanding ? ", expanding" : ", collapsing"));
            auto window = make(original);
            PageWindowHost host;
            host.open(window, [] {});
            WindowCollapseController controller(window, {360, 48}, {600, 400});
            controller.setCollapsed(true);
            if (expanding)
                controller.setCollapsed(false);
            env.fastForwardBy(std::chrono::milliseconds(100));
            EXPECT_EQ(window->isAnimatingFrame(), expanding);
            const platform::Window* identity = window.get();
            close(*window, host);
            env.runUntilIdle();
            EXPECT_FALSE(window->isAnimatingFrame());
            EXPECT_FALSE(WindowChromeCollapse::inFlightExpandFrames().contains(identity));
        }
    }
}

TEST_F(WindowCollapseTest, PageResizesKeepTheTopLeftCorner)
{
    auto window = make({{100, 300}, {800, 500}});
    WindowChromeCollapse::applyContentResize(*window, {300, 200});
    EXPECT_EQ(window->frame(), (Rect{{100, 300}, {800, 500}}));
    WindowChromeCollapse::applyContentResize(*window, {900, 2000});
    EXPECT_EQ(window->frame(), (Rect{{100, 0}, {900, 875}}));
    WindowChromeCollapse::applyLayoutResize(*window, {100, 100});
    EXPECT_EQ(window->frame(), (Rect{{100, 725}, {200, 150}}));
    // Never collapsed: expanding grows to the fallback size.
    WindowCollapseController controller(window, {360, 48}, {600, 400});
    controller.setCollapsed(false);
    EXPECT_EQ(window->frame(), (Rect{{100, 475}, {600, 400}}));
}

TEST_F(WindowCollapseTest, DoubleClicksFollowTheSystemPreference)
{
    using Action = WindowFillController::DoubleClickAction;
    struct Case {
        std::optional<std::string> action;
        std::optional<bool> miniaturize;
        Action expected;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, true, Action::minimize},
                                           {std::nullopt, std::nullopt, Action::maximize},
                                           {std::nullopt, false, Action::maximize},
                                           {"None", true, Action::none},
                                           {"Maximize", true, Action::maximize},
                                           {"Minimize", false, Action::minimize},
                                           {"Zoom", true, Action::minimize}})
        EXPECT_EQ(WindowFillController::actionForSetting(c.action, c.miniaturize), c.expected)
            << c.action.value_or("-");
    auto defaults = platform.userDefaults->standard();
    defaults->set("AppleMiniaturizeOnDoubleClick", "yes");
    EXPECT_EQ(WindowFillController::systemDoubleClickAction(*defaults), Action::maximize);
    defaults->set("AppleMiniaturizeOnDoubleClick", true);
    EXPECT_EQ(WindowFillController::systemDoubleClickAction(*defaults), Action::minimize);
}

TEST_F(WindowCollapseTest, FillingTwiceRestoresAndALostScreenIsClampedInto)
{
    const Rect original{{100, 300}, {800, 500}};
    auto window = make(original);
    WindowFillController fill(window);
    fill.toggleFill();
    EXPECT_TRUE(fill.isAnimating());
    fill.toggleFill();  // ignored while animating
    settle();
    EXPECT_EQ(window->frame(), (Rect{{0, 0}, {1440, 875}}));
    fill.toggleFill();
    settle();
    EXPECT_EQ(window->frame(), original);

    EXPECT_EQ(WindowFillController::restoreTarget({{2000, 300}, {800, 500}}, {kVisible}, kVisible),
              (Rect{{640, 300}, {800, 500}}));
    EXPECT_EQ(WindowFillController::restoreTarget(original, {kVisible}, kVisible), original);
    EXPECT_TRUE(WindowFillController::isFilled({{2, -2}, {1438, 877}}, Rect{{0, 0}, {1440, 875}}));
    EXPECT_FALSE(WindowFillController::isFilled({{3, 0}, {1440, 875}}, Rect{{0, 0}, {1440, 875}}));
}

} // namespace
} // namespace nuvlo::testing
