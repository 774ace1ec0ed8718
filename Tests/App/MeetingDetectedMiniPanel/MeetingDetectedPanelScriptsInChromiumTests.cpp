// The detected-meeting page's console forwarding, run for real in headless Chromium: console
// lines and uncaught errors reach the log handler as {"level", "message"}.
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"
#include "Support/Chromium/ChromiumPage.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

class MeetingDetectedPanelScriptsInChromium : public PlatformTest {
protected:
    MeetingDetectedPanelScriptsInChromium()
    {
        const auto page = *platform.mainBundle->resourcePath() / MeetingDetectedMiniPanelWebView::assetFolderName /
                          MeetingDetectedMiniPanelWebView::pagePath;
        std::filesystem::create_directories(page.parent_path());
        std::ofstream(page) << "<!doctype html><html><head></head><body></body></html>";
        host = MeetingDetectedMiniPanelWebView::make();
        tab = std::make_unique<ChromiumPage>(harness, platform.webViews->webViews().back());
        tab->load(FileURL::fromPath(page.string()));
    // What the page posts to the log handler, kept beside handing it on.
        tab->evaluate("window.__logs = []; (function () { var handler = window.webkit.messageHandlers.meetingDetectedPanelLog;"
                      " var post = handler.postMessage.bind(handler);"
                      " handler.postMessage = function (m) { window.__logs.push(m); return post(m); }; })(); true");
    }

    ChromiumHarness harness{env};
    std::shared_ptr<MeetingDetectedMiniPanelWebView> host;
    std::unique_ptr<ChromiumPage> tab;
};

TEST_F(MeetingDetectedPanelScriptsInChromium, ConsoleLinesAndUncaughtErrorsReachTheLogHandler)
{
    EXPECT_EQ(tab->evaluate("console.warn('a', 1); true"), true);
    EXPECT_EQ(tab->evaluate("window.__logs[0]"), (boost::json::object{{"level", "warn"}, {"message", "a 1"}}));

    tab->evaluate("setTimeout(function () { throw new Error('boom'); }, 0); true");
    harness.waitUntil([&] { return tab->evaluate("window.__logs.length") == 2; }, "the error line");
    EXPECT_EQ(tab->evaluate("window.__logs[1].level"), "error");
    const std::string message(tab->evaluate("window.__logs[1].message").as_string());
    // An evaluated script has no URL of its own, so the error names none.
    EXPECT_TRUE(std::regex_match(message, std::regex(R"(JS Error: (Uncaught )?(Error: )?boom at .*:\d+:\d+)"))) << message;
}

} // namespace
} // namespace nuvlo::testing
