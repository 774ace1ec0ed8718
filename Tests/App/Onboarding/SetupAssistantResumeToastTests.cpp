// The "Resume Setup" toast on the headless platform in virtual time: the page's protocol (only
// from the main frame of the toast's own page), the panel sized and placed under the anchor and
// faded in, the 20 s auto-dismiss, the log queue's pace, and a toast shown while the last fades.
#include <fstream>

#include <gtest/gtest.h>

#include "App/Onboarding/SetupAssistantResumeToastWebView.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PageSizeRequests.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Controller = SetupAssistantResumeToastWindowController;

class SetupAssistantResumeToastTest : public PlatformTest {
protected:
    SetupAssistantResumeToastTest()
    {
        platform.windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }
    ~SetupAssistantResumeToastTest() override
    {
        controller.reset();
        env.runUntilIdle();
    }

    std::filesystem::path page() const
    {
        return *platform.mainBundle->resourcePath() / "SetupAssistantResumeToastAssets/src/entries/setup-assistant-resume-toast.html";
    }
    void present(std::optional<platform::Rect> anchor = anchorFrame)
    {
        controller->present(
            anchor, [this] { answers.push_back("resume"); }, [this] { answers.push_back("remindLater"); },
            [this] { answers.push_back("dontRemind"); });
        env.runUntilIdle();
    }
    std::shared_ptr<platform::headless::HeadlessWebView> webView() const { return platform.webViews->webViews().back(); }
    void post(boost::json::value body, bool mainFrame = true, std::string frame = {})
    {
        if (auto* object = body.if_object(); object && !object->empty() && !object->contains("protocolVersion"))
            object->emplace("protocolVersion", 1);
        webView()->postScriptMessage("setupAssistantResumeToastBridge", std::move(body),
                                     frame.empty() ? FileURL::fromPath(page().string()) : frame, mainFrame);
        env.settle();
    }
    void resize(double width, double height) { post({{"type", "requestResize"}, {"width", width}, {"height", height}}); }
    // The toast's lines that reached the log so far (after the queue's pace), without the prefix.
    std::vector<std::string> lines()
    {
        env.runUntilIdle();
        for (std::size_t before = SIZE_MAX; before != entries.size();) {
            before = entries.size();
            env.fastForwardBy(150ms);
        }
        std::vector<std::string> found;
        for (const auto& entry : entries)
            if (const auto at = entry.text.find("[SetupAssistantResumeToast] "); at != std::string::npos)
                found.push_back(entry.text.substr(at + 28));
        entries.clear();
        return found;
    }
    bool logged(const std::string& line) { return std::ranges::count(lines(), line) == 1; }

    static constexpr platform::Rect anchorFrame{{1000, 875}, {24, 25}};
    std::vector<DevLogEntry> entries;
    std::vector<runtime::TimePoint> times;
    runtime::Subscription tap = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        entries.push_back(entry);
        times.push_back(env.clock().now());
    });
    std::shared_ptr<Controller> controller =
        std::make_shared<Controller>([] { return NuvloWebViewConfigurationFactory::Options{}; });
    std::vector<std::string> answers;
};

TEST_F(SetupAssistantResumeToastTest, TheMeasuredToastHangsUnderTheAnchorAndFadesIn)
{
    present();
    const auto panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "Resume Setup");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->alphaValue(), 0);

    for (const auto& evaluation : webView()->pendingEvaluations())
        webView()->completeEvaluation(evaluation.identifier, nullptr);
    post({{"type", "rendererReady"}});
    env.runUntilIdle();
    auto calls = webView()->pendingEvaluations();
    const std::string init = "window.nuvloSetupAssistantResumeToast.onInit(";
    std::erase_if(calls, [&](const auto& call) { return !call.script.starts_with(init); });
    ASSERT_EQ(calls.size(), 1u);
    const auto argument = json::parse(calls[0].script.substr(init.size(), calls[0].script.size() - init.size() - 1));
    EXPECT_EQ(argument.as_object().size(), 2u);
    EXPECT_TRUE(argument.as_object().contains("theme") && argument.as_object().contains("fonts"));

    resize(300, 120);
    EXPECT_EQ(panel->frame(), (platform::Rect{{anchorFrame.midX() - 164, anchorFrame.minY() - 128 - 8}, {328, 128}}));
    EXPECT_TRUE(panel->isVisible());
    env.fastForwardBy(100ms);
    EXPECT_GT(panel->alphaValue(), 0);
    EXPECT_LT(panel->alphaValue(), 1);
    env.fastForwardBy(100ms);
    EXPECT_EQ(panel->alphaValue(), 1);
    // A visible toast is never resized again.
    resize(320, 200);
    EXPECT_EQ(panel->frame().size, (platform::Size{328, 128}));
    EXPECT_TRUE(logged("showAtMeasuredSize: ignored, panel already visible (alphaValue=1)"));
}

TEST_F(SetupAssistantResumeToastTest, PlacementKeepsTheToastInsideTheScreen)
{
    struct Case {
        std::optional<platform::Rect> anchor;
        platform::Point origin;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, {1440 - 328 - 16, 875 - 108 - 16}},
                                           {platform::Rect{{1420, 875}, {20, 25}}, {1440 - 328 - 16, 875 - 108 - 8}},
                                           {platform::Rect{{0, 875}, {20, 25}}, {16, 875 - 108 - 8}}}) {
        present(c.anchor);
        resize(300, 100);
        EXPECT_EQ(controller->panel()->frame().origin, c.origin);
        controller->dismiss();
        env.fastForwardBy(1s);
    }
}

TEST_F(SetupAssistantResumeToastTest, OnlyAcceptedSizesReachThePanel)
{
    struct Case {
        boost::json::value width, height;
        std::string line;
    };
    const std::vector<Case> cases{
        {280, 80, "handleMessage: requestResize width=280.0 height=80.0"},
        {400, 320, "handleMessage: requestResize width=400.0 height=320.0"},
        {279.5, 80, "handleMessage: requestResize out of bounds width=279.5 height=80.0 (allowed width 280.0...400.0, height 80.0...320.0)"},
        {400.5, 80, "handleMessage: requestResize out of bounds width=400.5 height=80.0 (allowed width 280.0...400.0, height 80.0...320.0)"},
        {300, 79, "handleMessage: requestResize out of bounds width=300.0 height=79.0 (allowed width 280.0...400.0, height 80.0...320.0)"},
        {300, 321, "handleMessage: requestResize out of bounds width=300.0 height=321.0 (allowed width 280.0...400.0, height 80.0...320.0)"},
        {"300", 120, R"(handleMessage: requestResize missing width/height in {"type":"requestResize","width":"300","height":120,"protocolVersion":1})"},
    };
    for (const auto& [width, height] : pageSizeRequests()) {
        present();
        post({{"type", "requestResize"}, {"width", width}, {"height", height}});
        SCOPED_TRACE(json::write(width) + " x " + json::write(height));
        const auto frame = controller->panel()->frame();
        const auto warnings = lines();
        if (controller->panel()->isVisible()) {
            EXPECT_TRUE(liesOnAScreen(frame, platform.windows->screens())) << describeFrame(frame);
        } else {
            EXPECT_TRUE(std::ranges::any_of(warnings, [](const std::string& line) {
                return line.starts_with("handleMessage: requestResize out of bounds");
            }));
        }
        controller->dismiss();
        env.fastForwardBy(1s);
    }
    for (const auto& c : cases) {
        present();
        post({{"type", "requestResize"}, {"width", c.width}, {"height", c.height}});
        const bool accepted = c.line.find("out of bounds") == std::string::npos && c.line.find("missing") == std::string::npos;
        EXPECT_EQ(controller->panel()->isVisible(), accepted) << c.line;
        EXPECT_TRUE(logged(c.line)) << c.line;
        controller->dismiss();
        env.fastForwardBy(1s);
    }
}

TEST_F(SetupAssistantResumeToastTest, MessagesOfAnotherVersionShapeOrFrameAreDropped)
{
    present();
    lines();
    struct Case {
        boost::json::value body;
        std::string line;
    };
    const std::vector<Case> cases{
        {{{"type", "resume"}, {"protocolVersion", 2}}, "handleMessage: rejected \"resume\" with protocolVersion 2 (expected 1)"},
        {boost::json::array{1}, "handleMessage: malformed payload [1]"},
        {boost::json::object{}, "handleMessage: malformed payload {}"},
        {{{"type", 7}}, R"(handleMessage: malformed payload {"type":7,"protocolVersion":1})"},
        {{{"type", "wave"}}, "handleMessage: unknown message type \"wave\""},
    };
    for (const auto& c : cases) {
        post(c.body);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
    }
    // Without a version at all, and from a sub-frame or another page: nothing happens.
    webView()->postScriptMessage("setupAssistantResumeToastBridge", boost::json::object{{"type", "resume"}},
                                 FileURL::fromPath(page().string()), true);
    env.settle();
    EXPECT_EQ(lines(), std::vector<std::string>{"handleMessage: rejected \"resume\" with protocolVersion nil (expected 1)"});
    post({{"type", "resume"}}, false);
    post({{"type", "resume"}}, true, "file:///tmp/elsewhere/setup-assistant-resume-toast.html");
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(controller->panel());
}

TEST_F(SetupAssistantResumeToastTest, EachAnswerDismissesFirstAndAnUntouchedToastCountsAsRemindLater)
{
    for (const char* choice : {"resume", "remindLater", "dontRemind"}) {
        answers.clear();
        present();
        const auto panel = controller->panel();
        post({{"type", choice}});
        EXPECT_EQ(answers, std::vector<std::string>{choice});
        EXPECT_FALSE(controller->panel());
        env.fastForwardBy(1s);
        EXPECT_FALSE(panel->isVisible());
    }
    answers.clear();
    present();
    entries.clear();
    env.fastForwardBy(Controller::autoDismissAfter - 1ms);
    EXPECT_TRUE(answers.empty());
    env.fastForwardBy(1ms);
    EXPECT_EQ(answers, std::vector<std::string>{"remindLater"});
    const auto logs = lines();
    EXPECT_EQ(std::ranges::count(logs, "present: renderer did not report ready within 3s timeout"), 1);
    EXPECT_EQ(std::ranges::count(logs, "present: auto-dismiss timer fired after 20.0s"), 1);
    // The panel refuses to close; the toast fades away instead.
    present();
    EXPECT_FALSE(controller->panel()->performClose());
    EXPECT_FALSE(controller->panel());
}

TEST_F(SetupAssistantResumeToastTest, AToastShownWhileTheLastFadesOutSurvivesThatFade)
{
    present();
    post({{"type", "remindLater"}});
    present();
    const auto second = controller->panel();
    ASSERT_TRUE(second);
    const auto secondPage = webView();
    env.fastForwardBy(1s);
    EXPECT_EQ(controller->panel(), second);
    post({{"type", "requestResize"}, {"width", 300}, {"height", 120}});
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(secondPage->hasNavigationHandler());
    post({{"type", "resume"}});
    EXPECT_EQ(answers, (std::vector<std::string>{"remindLater", "resume"}));
}

TEST_F(SetupAssistantResumeToastTest, AToastStillFadingOutGoesWithItsController)
{
    present();
    const std::weak_ptr<SetupAssistantResumeToastWebView> host = controller->webViewHost();
    const auto page = webView();
    ASSERT_FALSE(page->pendingEvaluations().empty()) << "the page has not answered the theme call";
    post({{"type", "resume"}});
    ASSERT_FALSE(host.expired()) << "still fading out";
    controller.reset();
    env.runUntilIdle();
    EXPECT_TRUE(host.expired());
    EXPECT_FALSE(page->hasNavigationHandler());
}

TEST_F(SetupAssistantResumeToastTest, QueuedLinesReachTheLogOneEvery150Milliseconds)
{
    present(std::nullopt);
    env.fastForwardBy(1s);
    entries.clear();
    times.clear();
    post({{"type", "wave"}});
    post({{"type", "wave2"}});
    post({{"type", "wave3"}});
    env.fastForwardBy(1s);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 150ms);
    EXPECT_EQ(times[2] - times[1], 150ms);
    EXPECT_NE(entries[2].text.find("wave3"), std::string::npos);
}

} // namespace
} // namespace nuvlo::testing
