#include <vector>

#include "Platform/AnimationTiming.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform::headless {
namespace {

class WindowTests : public testing::PlatformTest {
protected:
    std::shared_ptr<Window> make(Rect frame = {{100, 100}, {400, 300}}, WindowStyle style = {})
    {
        return environment().windows->makeWindow(frame, style);
    }
};

TEST_F(WindowTests, OneKeyWindowAtATime)
{
    auto first = make();
    auto second = make();
    auto panel = make({}, {.isPanel = true, .borderless = true, .canBecomeKey = false, .canBecomeMain = false});
    std::vector<WindowEvent> firstEvents;
    auto token = first->observe([&](WindowEvent event) { firstEvents.push_back(event); });

    first->makeKeyAndOrderFront();
    second->makeKeyAndOrderFront();
    panel->makeKeyAndOrderFront();
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_TRUE(second->isMainWindow());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(environment().windows->keyWindow(), second);
    EXPECT_EQ(firstEvents, (std::vector<WindowEvent>{WindowEvent::didBecomeKey, WindowEvent::didResignKey}));
}

TEST_F(WindowTests, MiniaturiseOcclusionAndCloseAreAnnounced)
{
    auto window = make();
    window->makeKeyAndOrderFront();
    std::vector<WindowEvent> events;
    auto token = window->observe([&](WindowEvent event) { events.push_back(event); });

    window->miniaturize();
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_FALSE(window->isVisible());
    window->deminiaturize();
    platform.windows->window(window->windowNumber())->setOccluded(true);
    EXPECT_TRUE(window->isOccluded());

    bool allowClose = false;
    window->setShouldCloseHandler([&] { return allowClose; });
    EXPECT_FALSE(window->performClose());
    allowClose = true;
    EXPECT_TRUE(window->performClose());
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(environment().windows->windows().empty());
    EXPECT_EQ(events, (std::vector<WindowEvent>{WindowEvent::didResignKey, WindowEvent::didMiniaturize,
                                                WindowEvent::didDeminiaturize, WindowEvent::didChangeOcclusionState,
                                                WindowEvent::willClose}));
}

TEST_F(WindowTests, TheUsersResizeIsAnnouncedAndScreenPointsBecomeWindowPoints)
{
    auto window = make({{100, 200}, {400, 300}});
    std::vector<WindowEvent> events;
    auto token = window->observe([&](WindowEvent event) { events.push_back(event); });
    platform.windows->window(window->windowNumber())->beginLiveResize();
    EXPECT_EQ(events, std::vector<WindowEvent>{WindowEvent::willStartLiveResize});
    EXPECT_EQ(window->convertPointFromScreen({130, 250}), (Point{30, 50}));
    window->setResizable(true);
    EXPECT_TRUE(window->style().resizable);
}

TEST_F(WindowTests, AWindowLiesOnTheScreenHoldingMostOfIt)
{
    const Screen left{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}};
    const Screen right{2, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1080}}};
    platform.windows->setScreens({left, right});

    auto mostlyRight = make({{1300, 100}, {400, 300}});
    auto offScreen = make({{-900, -900}, {100, 100}});
    EXPECT_EQ(mostlyRight->screen(), right);
    EXPECT_EQ(offScreen->screen(), std::nullopt);
    EXPECT_EQ(environment().windows->mainScreen(), left);
    mostlyRight->makeKeyAndOrderFront();
    EXPECT_EQ(environment().windows->mainScreen(), right);
}

// Frame and alpha move on the virtual clock together; cutting one short completes it once, where
// it stands, and leaves the other running.
TEST_F(WindowTests, FrameAndAlphaAnimateOnTheClockAndCompleteOnce)
{
    using namespace std::chrono_literals;
    auto window = make({{0, 0}, {100, 100}});
    int frameDone = 0;
    int alphaDone = 0;
    window->setAlphaValue(0);
    window->animateAlpha(1, 400ms, [&] { ++alphaDone; });
    window->animateFrame({{100, 0}, {100, 100}}, 200ms, [&] { ++frameDone; });

    env.fastForwardBy(100ms);
    EXPECT_DOUBLE_EQ(window->frame().minX(), 50);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 0.25);

    env.fastForwardBy(100ms);
    EXPECT_EQ(window->frame(), (Rect{{100, 0}, {100, 100}}));
    EXPECT_FALSE(window->isAnimatingFrame());
    EXPECT_EQ(frameDone, 1);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 0.5);

    window->animateAlpha(0, 100ms, [&] { alphaDone += 10; });
    env.runUntilIdle();
    EXPECT_EQ(alphaDone, 1) << "the cut-short fade completes";
    env.fastForwardBy(50ms);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 0.25);
    window->setAlphaValue(0.8);
    env.fastForwardBy(1s);
    EXPECT_EQ(alphaDone, 11);
    EXPECT_EQ(frameDone, 1);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 0.8);

    // A curve that makes most of the change early moves the frame past the middle by half time.
    window->animateFrame({{200, 0}, {100, 100}}, 200ms, [] {}, AnimationTiming{0.2, 0.8, 0.2, 1.0});
    env.fastForwardBy(100ms);
    EXPECT_NEAR(window->frame().minX(), 100 + 100 * 0.946, 0.1);
    env.fastForwardBy(100ms);
    EXPECT_EQ(window->frame().minX(), 200);
}

TEST_F(WindowTests, AnEaseInFadeStartsSlowlyAndArrivesOnTime)
{
    using namespace std::chrono_literals;
    struct Row {
        double fraction;
        double progress;
    };
    for (const auto& row : {Row{0, 0}, Row{0.25, 0.0935}, Row{0.5, 0.3154}, Row{0.75, 0.6218}, Row{1, 1}})
        EXPECT_NEAR(animationProgress(AnimationTiming::easeIn, row.fraction), row.progress, 1e-3) << row.fraction;

    auto view = std::make_shared<View>(Rect{{0, 0}, {10, 10}});
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1);
    int done = 0;
    view->setAlphaValue(0);
    view->animateAlpha(1, 250ms, AnimationTiming::easeIn, [&] { ++done; });
    env.fastForwardBy(125ms);
    EXPECT_NEAR(view->alphaValue(), 0.3154, 1e-3);
    env.fastForwardBy(125ms);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1);
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace nuvlo::platform::headless
