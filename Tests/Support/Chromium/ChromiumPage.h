// One Chromium tab playing the engine of a headless web view: the view's user scripts run at
// document start (main-frame ones in the main frame only), a small shim gives every frame
// `window.webkit.messageHandlers.<name>.postMessage`, each post reaches the view's real handler
// with the frame's URL and main-frame flag as the browser reports them, and the evaluations that
// native code starts on the view run in the page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/Chromium/ChromiumHarness.h"

namespace nuvlo::testing {

class ChromiumPage {
public:
    ChromiumPage(ChromiumHarness& harness, std::shared_ptr<platform::headless::HeadlessWebView> webView);
    ~ChromiumPage();

    // Loads the page in the view and the browser, and waits for its load event.
    void load(const std::string& fileURL);
    // The value of `expression` in the main frame, promises awaited; a thrown exception throws
    // std::runtime_error with its description.
    boost::json::value evaluate(const std::string& expression);
    // The same in the first child frame of the main frame.
    boost::json::value evaluateInChildFrame(const std::string& expression);

    // Posts the page made to a handler, by name.
    std::size_t postCount(const std::string& handlerName) const;

private:
    struct Frame {
        std::string url;
        std::string parentId;
    };

    boost::asio::awaitable<void> open();
    boost::asio::awaitable<boost::json::value> evaluateIn(std::int64_t contextId, std::string expression);
    void onEvent(const DevToolsEvent& event);
    void onBindingCalled(const boost::json::object& params);
    void runEvaluation(const platform::headless::Evaluation& evaluation);
    std::string shimSource() const;
    std::int64_t contextOf(bool childFrame) const;

    ChromiumHarness& harness_;
    std::shared_ptr<platform::headless::HeadlessWebView> webView_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string targetId_;
    std::string sessionId_;
    std::map<std::string, Frame> frames_;
    std::map<std::int64_t, std::string> contextFrames_;
    std::map<std::string, std::size_t> posts_;
    std::size_t loads_ = 0;
    runtime::Subscription events_;
};

} // namespace nuvlo::testing
