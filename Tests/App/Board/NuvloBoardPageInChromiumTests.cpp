// The board page's injected console forwarder and its bridge, run for real in headless Chromium:
// console lines reach the log from every frame, and only the page's main frame drives the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardWebView.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Support/Chromium/ChromiumHarness.h"
#include "Support/Chromium/ChromiumPage.h"

namespace nuvlo::testing {
namespace {

class NuvloBoardPageInChromium : public NuvloBoardTest {
protected:
    NuvloBoardPageInChromium()
    {
        const auto folder = resources() / NuvloBoardWebView::assetFolderName / "src/entries";
        std::ofstream(folder / "nuvlo-board.html") << "<!doctype html><html><body><iframe src=\"frame.html\"></iframe></body></html>";
        std::ofstream(folder / "frame.html") << "<!doctype html><html><body>frame</body></html>";
        host->onClose = [this] { ++closes; };
        host->loadContent();
        tab = std::make_unique<ChromiumPage>(
            harness, std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host->webView()));
        tab->load(boardPageURL());
    }
    ~NuvloBoardPageInChromium() override
    {
        tab.reset();
        host->tearDown();
    }

    std::shared_ptr<NuvloBoardWebView> host = NuvloBoardWebView::make(
        std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt, NuvloBoardConversationPresentation::global);
    ChromiumHarness harness{env};
    std::unique_ptr<ChromiumPage> tab;
    int closes = 0;
};

TEST_F(NuvloBoardPageInChromium, ConsoleLinesComeFromEveryFrameAndOnlyTheMainFrameDrivesTheHost)
{
    tab->evaluate("console.log('a', 1); console.warn('careful'); true");
    tab->evaluateInChildFrame("console.error('inner'); "
                              "window.webkit.messageHandlers.nuvloBoardBridge.postMessage({type: 'requestWindowClose'}); true");
    harness.waitUntil([&] { return logLinesContaining("[NuvloBoard JS error] inner") == 1; }, "the frame's line");
    EXPECT_EQ(logLinesContaining("[NuvloBoard JS log] a 1"), 1u);
    EXPECT_EQ(logLinesContaining("[NuvloBoard JS warn] careful"), 1u);
    EXPECT_EQ(closes, 0);
    tab->evaluate("window.webkit.messageHandlers.nuvloBoardBridge.postMessage({type: 'requestWindowClose'}); true");
    harness.waitUntil([&] {
        env.settle();
        return closes == 1;
    }, "the page's close");
}

} // namespace
} // namespace nuvlo::testing
