// Web views: configuration (preferences, user scripts, script-message handlers), file loads,
// script evaluation and asynchronous function calls. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo::platform {

enum class ContentWorld { page, defaultClient };
enum class InjectionTime { atDocumentStart, atDocumentEnd };

struct UserScript {
    std::string source;
    InjectionTime injectionTime = InjectionTime::atDocumentStart;
    bool mainFrameOnly = true;
    ContentWorld world = ContentWorld::page;
};

struct ScriptMessage {
    std::string name;
    boost::json::value body;
    // The URL of the request of the frame that posted the message; empty when it has none.
    std::string frameURL;
    bool isMainFrame = true;
    ContentWorld world = ContentWorld::page;
};

// The answer to a message posted to a handler with reply: a value or an error text, never both.
struct ScriptReply {
    std::optional<boost::json::value> value;
    std::optional<std::string> error;

    static ScriptReply success(boost::json::value value) { return {std::move(value), std::nullopt}; }
    static ScriptReply failure(std::string error) { return {std::nullopt, std::move(error)}; }
};

using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;
using ScriptMessageReplyHandler = std::function<boost::asio::awaitable<ScriptReply>(ScriptMessage)>;

// What a page reaches natively. A handler name is taken once per content world.
class UserContentController {
public:
    void addUserScript(UserScript script);
    const std::vector<UserScript>& userScripts() const { return scripts_; }
    void removeAllUserScripts() { scripts_.clear(); }

    // Throw std::invalid_argument when the name is already taken in that world.
    void addScriptMessageHandler(const std::string& name, ScriptMessageHandler handler,
                                 ContentWorld world = ContentWorld::page);
    void addScriptMessageHandlerWithReply(const std::string& name, ScriptMessageReplyHandler handler,
                                          ContentWorld world = ContentWorld::page);
    void removeScriptMessageHandler(const std::string& name, ContentWorld world = ContentWorld::page);
    void removeAllScriptMessageHandlers() { handlers_.clear(); }

    struct Handlers {
        ScriptMessageHandler plain;
        ScriptMessageReplyHandler withReply;
    };
    // The handler registered under the name; none when there is none.
    const Handlers* handler(const std::string& name, ContentWorld world) const;

private:
    using Key = std::pair<std::string, ContentWorld>;
    void add(const std::string& name, ContentWorld world, Handlers handlers);

    std::vector<UserScript> scripts_;
    std::map<Key, Handlers> handlers_;
};

struct WebViewConfiguration {
    std::map<std::string, bool> preferences;
    std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
};

// A script that threw, a result the web view cannot hand back, or a web view released mid-call.
class JavaScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WebView {
public:
    virtual ~WebView() = default;

    virtual const WebViewConfiguration& configuration() const = 0;

    // Loads a file URL; the page may read files under `readAccessURL`.
    virtual void loadFileURL(const std::string& fileURL, const std::string& readAccessURL) = 0;
    virtual std::optional<std::string> url() const = 0;

    // Both run in the main frame and throw JavaScriptError on failure. An undefined result is null.
    virtual boost::asio::awaitable<boost::json::value> evaluateJavaScript(std::string script,
                                                                         ContentWorld world = ContentWorld::page) = 0;
    // Runs `functionBody` as the body of an async function whose parameters are the argument names.
    virtual boost::asio::awaitable<boost::json::value> callAsyncJavaScript(std::string functionBody,
                                                                          boost::json::object arguments,
                                                                          ContentWorld world = ContentWorld::page) = 0;
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual std::shared_ptr<WebView> makeWebView(WebViewConfiguration configuration) = 0;
};

} // namespace nuvlo::platform
