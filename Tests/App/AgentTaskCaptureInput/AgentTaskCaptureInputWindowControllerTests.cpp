// The capture panel on a 1440 × 900 screen: where it opens, the sizes the page and the model ask
// for at each text scale, the user's own size, and collapsing to the header in text mode.
#include <gtest/gtest.h>

#include <fstream>

#include "App/AgentTaskCapture/AgentTaskCaptureTest.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "Models/AppearanceSettings.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class AgentTaskCaptureInputSizing : public AgentTaskCaptureTest {
protected:
    AgentTaskCaptureInputSizing()
    {
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
        platform->windows->setMouseLocation({700, 400});
    }
    ~AgentTaskCaptureInputSizing() override { AestheticSystem::restoreInitialValues(); }

    void open(double textScale = 1.0)
    {
        AppearanceSettings settings;
        settings.textScale = textScale;
        AestheticSystem::load(settings.userValues());
        controller->viewModel = makeModel();
        controller->show(std::nullopt);
    }
    // The panel's frame once its resize animation has run.
    platform::Rect settledFrame()
    {
        env.fastForwardBy(250ms);
        return controller->panel()->frame();
    }

    std::shared_ptr<AgentTaskCaptureInputWindowController> controller = std::make_shared<AgentTaskCaptureInputWindowController>();
};

TEST_F(AgentTaskCaptureInputSizing, ThePanelOpensAtTheTopRightAndScalesItsSizeRequests)
{
    const struct {
        double textScale;
        platform::Size expected;
    } cases[] = {{1.0, {160, 206}}, {0.9, {160, 206}}, {1.25, {200, 258}}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.textScale);
        controller = std::make_shared<AgentTaskCaptureInputWindowController>();
        open(testCase.textScale);
        const auto opened = controller->panel()->frame();
        EXPECT_EQ(opened.maxX(), 1420);
        EXPECT_EQ(opened.maxY(), 855);
        controller->resizeWindow({100, 100});
        const auto frame = settledFrame();
        EXPECT_EQ(frame.size, testCase.expected);
        EXPECT_EQ(frame.maxY(), 855);
        EXPECT_EQ(frame.maxX(), 1420);
    }
}

TEST_F(AgentTaskCaptureInputSizing, ModesAndReferencesAskForTheirSizesWithinTheScreen)
{
    open();
    std::vector<std::filesystem::path> references;
    for (const auto* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        references.push_back(home.path() / name);
        std::ofstream(references.back()) << "x";
    }
    controller->viewModel->addReferencePaths(references);
    controller->viewModel->requestCapturePanelResizeForCurrentState();
    EXPECT_EQ(settledFrame().size, (platform::Size{160, 292}));

    controller->resizeWindow({100, 5000});
    EXPECT_EQ(settledFrame(), (platform::Rect{{1260, 20}, {160, 835}}));

    controller->viewModel->referencePaths.set({});
    controller->viewModel->enterTextEntryMode();
    EXPECT_EQ(settledFrame().size, (platform::Size{280, 235}));
    EXPECT_TRUE(controller->panel()->style().resizable);
}

TEST_F(AgentTaskCaptureInputSizing, TheUsersSizeOutlivesSmallerRequestsAndACollapse)
{
    open();
    controller->viewModel->enterTextEntryMode();
    settledFrame();
    // The user drags the panel larger.
    auto panel = platform->windows->window(controller->panel()->windowNumber());
    panel->beginLiveResize();
    panel->setFrame({{1040, 500}, {380, 355}}, false);
    controller->resizeWindow({280, 235});
    EXPECT_EQ(settledFrame().size, (platform::Size{380, 355}));

    controller->applyWindowCollapse(true);
    EXPECT_EQ(settledFrame().size.height, 44);
    controller->resizeWindow({280, 300});
    EXPECT_EQ(settledFrame().size.height, 44);
    controller->applyWindowCollapse(false);
    const auto expanded = settledFrame();
    EXPECT_EQ(expanded.size, (platform::Size{380, 355}));
    EXPECT_EQ(expanded.maxY(), 855);

    controller->setCaptureHeaderExtent(52);
    controller->applyWindowCollapse(true);
    EXPECT_EQ(settledFrame().size.height, 60);
}

TEST_F(AgentTaskCaptureInputSizing, AVoiceModePanelDoesNotCollapse)
{
    open();
    controller->applyWindowCollapse(true);
    EXPECT_EQ(settledFrame().size, (platform::Size{160, 206}));
    EXPECT_FALSE(controller->panel()->style().resizable);
}

// Each showing builds its own panel, so taking one down closes it: the window server keeps no
// hidden panel that nothing can show or close again.
TEST_F(AgentTaskCaptureInputSizing, TakingThePanelDownClosesIt)
{
    open();
    auto panel = controller->panel();
    controller->hideWithoutCanceling();
    EXPECT_TRUE(panel->isClosed());
    panel.reset();
    for (const auto& listed : platform->windows->windows())
        EXPECT_TRUE(listed->isVisible() || listed.use_count() > 2)
            << "hidden window \"" << listed->title() << "\" is listed but nothing holds it";
}

} // namespace
} // namespace nuvlo::testing
