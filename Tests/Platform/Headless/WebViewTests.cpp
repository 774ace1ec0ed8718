#include <string>
#include <vector>

#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/PlatformTestEnvironment.h"
#include "TaskResult.h"

namespace nuvlo::platform::headless {
namespace {

namespace json = boost::json;
using testing::startTask;

const std::string trustedPage = "file:///bundle/Resources/Assets/index.html";

// A bridge shaped like the credential handler: it answers only the main frame of a trusted page.
boost::asio::awaitable<ScriptReply> answerTrustedMainFrame(ScriptMessage message)
{
    if (!message.isMainFrame || message.frameURL.rfind("file:///bundle/Resources/", 0) != 0)
        co_return ScriptReply::failure("untrusted_frame");
    co_return ScriptReply::success(json::object{{"token", "t"}, {"port", "8765"}});
}

class WebViewTests : public testing::PlatformTest {
protected:
    WebViewTests()
    {
        WebViewConfiguration configuration;
        configuration.preferences["allowFileAccessFromFileURLs"] = true;
        configuration.userContentController->addUserScript({.source = "window.flag = true;"});
        configuration.userContentController->addScriptMessageHandlerWithReply("credentials", answerTrustedMainFrame);
        configuration.userContentController->addScriptMessageHandler(
            "bridge", [this](const ScriptMessage& message) { received.push_back(message); });
        webView = environment().webViews->makeWebView(std::move(configuration));
        page = platform.webViews->webViews().at(0);
    }

    std::shared_ptr<WebView> webView;
    std::shared_ptr<HeadlessWebView> page;
    std::vector<ScriptMessage> received;
    runtime::TaskScope scope{"test"};
};

TEST_F(WebViewTests, PageMessagesReachHandlersWithTheirFrame)
{
    webView->loadFileURL(trustedPage, "file:///bundle/Resources/Assets/");
    EXPECT_EQ(webView->url(), trustedPage);
    EXPECT_EQ(page->readAccessURL(), "file:///bundle/Resources/Assets/");

    EXPECT_TRUE(page->postScriptMessage("bridge", json::object{{"type", "ready"}}, trustedPage, false));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body.at("type"), "ready");
    EXPECT_EQ(received[0].frameURL, trustedPage);
    EXPECT_FALSE(received[0].isMainFrame);

    EXPECT_FALSE(page->postScriptMessage("other", nullptr, trustedPage, true));
    EXPECT_FALSE(page->postScriptMessage("bridge", nullptr, trustedPage, true, ContentWorld::defaultClient));
    webView->configuration().userContentController->removeScriptMessageHandler("bridge");
    EXPECT_FALSE(page->postScriptMessage("bridge", nullptr, trustedPage, true));
}

TEST_F(WebViewTests, RepliesComeFromTheHandlersTask)
{
    struct Case {
        std::string frameURL;
        bool isMainFrame;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases{
        {trustedPage, true, std::nullopt},
        {trustedPage, false, "untrusted_frame"},
        {"https://example.invalid/", true, "untrusted_frame"},
    };
    for (const auto& c : cases) {
        auto reply = page->postScriptMessageWithReply("credentials", nullptr, c.frameURL, c.isMainFrame);
        env.runUntilIdle();
        ASSERT_TRUE(reply->isSettled()) << c.frameURL;
        EXPECT_EQ(reply->value()->error, c.error) << c.frameURL;
        EXPECT_EQ(reply->value()->value.has_value(), !c.error.has_value()) << c.frameURL;
    }
    auto missing = page->postScriptMessageWithReply("absent", nullptr, trustedPage, true);
    EXPECT_TRUE(missing->value()->error.has_value());
}

TEST_F(WebViewTests, TheScriptedPageCompletesAndFailsCalls)
{
    auto call = startTask(scope, webView->callAsyncJavaScript("return window.nuvloX.onEvent(event)",
                                                              json::object{{"event", json::object{{"visible", false}}}}));
    auto evaluation = startTask(scope, webView->evaluateJavaScript("window.nuvloX.onInit(1)"));
    env.runUntilIdle();

    auto pending = page->pendingEvaluations();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].kind, Evaluation::Kind::callAsync);
    EXPECT_EQ(pending[0].arguments.at("event").at("visible"), false);
    EXPECT_EQ(pending[1].script, "window.nuvloX.onInit(1)");
    EXPECT_FALSE(call->done());

    page->completeEvaluation(pending[0].identifier, json::value("handled"));
    page->failEvaluation(pending[1].identifier, "TypeError: undefined is not an object");
    env.runUntilIdle();
    EXPECT_EQ(call->value, json::value("handled"));
    ASSERT_TRUE(evaluation->error);
    EXPECT_THROW(std::rethrow_exception(evaluation->error), JavaScriptError);
    EXPECT_TRUE(page->pendingEvaluations().empty());
}

TEST_F(WebViewTests, ReleasingTheWebViewFailsItsPendingCalls)
{
    auto call = startTask(scope, webView->evaluateJavaScript("1"));
    env.runUntilIdle();
    page.reset();
    webView.reset();
    env.runUntilIdle();
    ASSERT_TRUE(call->error);
    EXPECT_THROW(std::rethrow_exception(call->error), JavaScriptError);
}

TEST_F(WebViewTests, AHandlerNameIsTakenOncePerWorld)
{
    auto& controller = *webView->configuration().userContentController;
    EXPECT_THROW(controller.addScriptMessageHandler("bridge", [](const ScriptMessage&) {}), std::invalid_argument);
    controller.addScriptMessageHandler("bridge", [](const ScriptMessage&) {}, ContentWorld::defaultClient);
    EXPECT_EQ(controller.userScripts().size(), 1u);
}

} // namespace
} // namespace nuvlo::platform::headless
