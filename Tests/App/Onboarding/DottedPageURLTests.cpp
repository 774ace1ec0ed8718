// A page whose main-frame URL has a "." or ".." segment is no trusted page, even where the path
// resolves into the page's own asset folder: the setup page, the permissions page and the resume
// toast each ignore its message, and act on the same message from the plain URL.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPermissionsWebView.h"
#include "Platform/Window.h"
#include "Support/DispatchedPageEvents.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

class DottedPageURLTest : public testing::AppDelegateTest {
protected:
    DottedPageURLTest() { platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}}); }

    // The page file, made, under the resource folder.
    std::filesystem::path page(const std::string& relative) const
    {
        auto file = *platform->mainBundle->resourcePath() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<html></html>";
        return file;
    }
    std::shared_ptr<platform::headless::HeadlessWebView> lastWebView() const { return platform->webViews->webViews().back(); }
    void post(const std::string& handler, boost::json::object body, const std::string& frameURL)
    {
        lastWebView()->postScriptMessage(handler, std::move(body), frameURL, true);
        env.settle();
        env.fastForwardBy(1s);
    }

    // Posts the page's one acting message from `frameURL`; true when the page acted on it.
    using Bridge = std::function<bool(DottedPageURLTest&, const std::string& frameURL)>;

    static bool setupPageRestarts(DottedPageURLTest& test, const std::string& frameURL)
    {
        bool restarted = false;
        SetupAssistantWebView::Callbacks callbacks;
        callbacks.onRestartRequested = [&restarted] { restarted = true; };
        const auto view = SetupAssistantWebView::make(test.client(), std::move(callbacks), {});
        test.env.runUntilIdle();
        test.post("setupAssistant", {{"name", "restartApplication"}, {"payload", boost::json::object{}}, {"requestId", "r1"}},
                  frameURL);
        return restarted;
    }
    static bool permissionsPageAnswersStatus(DottedPageURLTest& test, const std::string& frameURL)
    {
        const auto view = SetupPermissionsWebView::make(test.client(), true, {}, {});
        test.env.runUntilIdle();
        testing::takeDispatchedEventDetails(*test.lastWebView(), "setupAssistantPermissionStatus");
        test.post("setupAssistant", {{"name", "requestPermissionStatus"}}, frameURL);
        test.env.runUntilIdle();
        return !testing::takeDispatchedEventDetails(*test.lastWebView(), "setupAssistantPermissionStatus").empty();
    }
    static bool toastResumes(DottedPageURLTest& test, const std::string& frameURL)
    {
        bool resumed = false;
        SetupAssistantResumeToastWindowController toast([] { return NuvloWebViewConfigurationFactory::Options{}; });
        toast.present(platform::Rect{{1000, 875}, {24, 25}}, [&resumed] { resumed = true; }, [] {}, [] {});
        test.env.runUntilIdle();
        test.post("setupAssistantResumeToastBridge", {{"type", "resume"}, {"protocolVersion", 1}}, frameURL);
        toast.dismiss();
        test.env.fastForwardBy(1s);
        return resumed;
    }
};

TEST_F(DottedPageURLTest, AMainFrameURLWithADotSegmentIsTrustedByNoBridge)
{
    struct Row {
        std::string what;
        std::string pagePath;
        Bridge bridge;
    };
    const std::vector<Row> rows{
        {"setup page", "SetupAssistantWebAssets/src/entries/setup-assistant.html", &DottedPageURLTest::setupPageRestarts},
        {"permissions page", "SetupAssistantWebAssets/src/entries/setup-permissions.html",
         &DottedPageURLTest::permissionsPageAnswersStatus},
        {"resume toast", "SetupAssistantResumeToastAssets/src/entries/setup-assistant-resume-toast.html",
         &DottedPageURLTest::toastResumes},
    };
    for (const auto& row : rows) {
        const auto file = page(row.pagePath);
        const auto folder = file.parent_path().string();
        const auto name = file.filename().string();
        EXPECT_TRUE(row.bridge(*this, "file://" + file.string())) << row.what << ": the plain URL acts";
        for (const auto& dotted : {folder + "/sub/../" + name, folder + "/./" + name, folder + "/sub/%2e%2e/" + name,
                                   folder + "/sub/%2E%2E/" + name, folder + "/%2e/" + name})
            EXPECT_FALSE(row.bridge(*this, "file://" + dotted)) << row.what << ": " << dotted;
    }
}

} // namespace
} // namespace nuvlo
