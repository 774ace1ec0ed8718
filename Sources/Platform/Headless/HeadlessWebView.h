// A web view without an engine. Tests play the page: they post script messages (with the frame's
// URL and main-frame flag), read the replies, and complete or fail the evaluations that native
// code started. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Headless/OneShot.h"
#include "Platform/WebView.h"

namespace nuvlo::platform::headless {

struct Evaluation {
    enum class Kind { evaluate, callAsync };
    std::uint64_t identifier = 0;
    Kind kind = Kind::evaluate;
    std::string script;
    boost::json::object arguments;
    ContentWorld world = ContentWorld::page;
};

using PendingReply = std::shared_ptr<OneShot<ScriptReply>>;

class HeadlessWebView final : public WebView {
public:
    explicit HeadlessWebView(WebViewConfiguration configuration);
    ~HeadlessWebView() override;

    const WebViewConfiguration& configuration() const override { return configuration_; }
    void loadFileURL(const std::string& fileURL, const std::string& readAccessURL) override;
    std::optional<std::string> url() const override { return url_; }
    boost::asio::awaitable<boost::json::value> evaluateJavaScript(std::string script, ContentWorld world) override;
    boost::asio::awaitable<boost::json::value> callAsyncJavaScript(std::string functionBody,
                                                                  boost::json::object arguments,
                                                                  ContentWorld world) override;

    const std::string& readAccessURL() const { return readAccessURL_; }
    std::size_t loadCount() const { return loadCount_; }

    // The page posts to a handler without reply. False when no such handler is registered.
    bool postScriptMessage(const std::string& name, boost::json::value body, const std::string& frameURL,
                           bool isMainFrame, ContentWorld world = ContentWorld::page);
    // The page posts to a handler with reply; the reply settles once the handler's task ends.
    // Without such a handler the reply is settled at once with an error, as the page would see it.
    PendingReply postScriptMessageWithReply(const std::string& name, boost::json::value body,
                                            const std::string& frameURL, bool isMainFrame,
                                            ContentWorld world = ContentWorld::page);

    // Evaluations started and not yet completed, oldest first.
    std::vector<Evaluation> pendingEvaluations() const;
    // Completing an evaluation that is no longer pending does nothing.
    void completeEvaluation(std::uint64_t identifier, boost::json::value result);
    void failEvaluation(std::uint64_t identifier, const std::string& message);

private:
    struct Pending {
        Evaluation evaluation;
        std::shared_ptr<OneShot<boost::json::value>> result;
    };

    boost::asio::awaitable<boost::json::value> start(Evaluation evaluation);

    WebViewConfiguration configuration_;
    std::optional<std::string> url_;
    std::string readAccessURL_;
    std::size_t loadCount_ = 0;
    std::uint64_t nextIdentifier_ = 1;
    std::map<std::uint64_t, Pending> pending_;
};

class HeadlessWebViewFactory final : public WebViewFactory {
public:
    std::shared_ptr<WebView> makeWebView(WebViewConfiguration configuration) override;
    // Every web view made, oldest first, while it lives.
    std::vector<std::shared_ptr<HeadlessWebView>> webViews() const;

private:
    std::vector<std::weak_ptr<HeadlessWebView>> made_;
};

} // namespace nuvlo::platform::headless
