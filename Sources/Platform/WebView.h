// Web views: configuration (preferences, user scripts, script-message handlers), file loads and
// their navigation results, script evaluation and asynchronous function calls. Main thread only.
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

#include "Platform/Color.h"
#include "Platform/Dragging.h"
#include "Platform/NavigationPolicy.h"
#include "Platform/URLSchemeHandler.h"
#include "Platform/View.h"

namespace nuvlo::platform {

enum class ContentWorld { page, defaultClient };
enum class InjectionTime { atDocumentStart, atDocumentEnd };

struct UserScript {
    std::string source{};
    InjectionTime injectionTime = InjectionTime::atDocumentStart;
    bool mainFrameOnly = true;
    ContentWorld world = ContentWorld::page;
};

struct ScriptMessage {
    std::string name{};
    boost::json::value body{};
    // The URL of the request of the frame that posted the message; empty when it has none.
    std::string frameURL{};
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
    // The names taken in `world`, in name order.
    std::vector<std::string> handlerNames(ContentWorld world) const;

private:
    using Key = std::pair<std::string, ContentWorld>;
    void add(const std::string& name, ContentWorld world, Handlers handlers);

    std::vector<UserScript> scripts_;
    std::map<Key, Handlers> handlers_;
};

struct WebViewConfiguration {
    std::map<std::string, bool> preferences;
    std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
    // By scheme name, set before the web view is made.
    std::map<std::string, std::shared_ptr<URLSchemeHandler>> urlSchemeHandlers;
    // Cookies, storage and caches of the pages live only as long as the web view.
    bool nonPersistentDataStore = false;
};

// A script that threw, a result the web view cannot hand back, or a web view released mid-call.
class JavaScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A snapshot the web view could not take.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a page's file input allows.
struct OpenPanelParameters {
    bool allowsMultipleSelection = false;
    bool allowsDirectories = false;
};

// Answers a page's file input: the chosen file URLs, or none when the user cancelled.
using FileInputCompletion = std::function<void(std::optional<std::vector<std::string>>)>;
using FileInputHandler = std::function<void(const OpenPanelParameters&, FileInputCompletion)>;

// How a navigation of the main frame ended: its page finished loading, or it failed before
// (provisionally: the page could not be reached) or after it began to arrive.
struct NavigationResult {
    enum class Kind { finished, failed, failedProvisionally };
    Kind kind = Kind::finished;
    // The failure's description; empty for a finished navigation.
    std::string error{};
};

using NavigationHandler = std::function<void(const NavigationResult&)>;

class WebView : public View {
public:
    ~WebView() override = default;

    virtual const WebViewConfiguration& configuration() const = 0;

    // Loads a file URL; the page may read files under `readAccessURL`.
    virtual void loadFileURL(const std::string& fileURL, const std::string& readAccessURL) = 0;
    virtual std::optional<std::string> url() const = 0;

    // Both run in the main frame and throw JavaScriptError on failure. An undefined result is null.
    // The call starts when it is made; awaiting its result does not need the web view alive, and a
    // web view released meanwhile fails the call.
    virtual boost::asio::awaitable<boost::json::value> evaluateJavaScript(std::string script,
                                                                         ContentWorld world = ContentWorld::page) = 0;
    // Runs `functionBody` as the body of an async function whose parameters are the argument names.
    virtual boost::asio::awaitable<boost::json::value> callAsyncJavaScript(std::string functionBody,
                                                                          boost::json::object arguments,
                                                                          ContentWorld world = ContentWorld::page) = 0;

    // First mouse: whether a click on an inactive window reaches the page too.
    virtual void setAcceptsFirstMouse(bool accepts) = 0;
    // Runs at each mouse-down, before the page's own handling.
    virtual void setMouseDownPrelude(std::function<void(const MouseEvent&)> prelude) = 0;

    // Drags over the web view go to `interceptor` when one is set, else to the page.
    virtual void setDragInterceptor(std::shared_ptr<DragDestination> interceptor) = 0;
    // The page's own handling of drags, for an interceptor to pass events on to.
    virtual DragDestination& pageDragHandling() = 0;
    // Where the system hands drags over the view: the interceptor when one is set, else the page.
    virtual DragDestination& dragHandling() = 0;

    // "drawsBackground": false lets the window show through where the page paints nothing.
    virtual void setDrawsBackground(bool draws) = 0;
    virtual bool drawsBackground() const = 0;
    // Shown where the page is scrolled past its edges.
    virtual void setUnderPageBackgroundColor(std::optional<Color> color) = 0;
    virtual std::optional<Color> underPageBackgroundColor() const = 0;

    // Runs when the page's file input asks for files; without a handler the request is cancelled.
    virtual void setFileInputHandler(FileInputHandler handler) = 0;

    // The navigation delegate's part: runs with each navigation's result; an empty one clears it.
    virtual void setNavigationHandler(NavigationHandler handler) = 0;
    // Runs as each navigation of the main frame starts (a load, a reload), on a later turn of the
    // main thread than the call that asked for it; an empty one clears it.
    virtual void setNavigationStartHandler(std::function<void()> handler) = 0;
    // Decides each navigation before it starts; an empty one allows them all.
    virtual void setNavigationPolicyDecider(NavigationPolicyDecider decider) = 0;

    // Whether the system's web inspector may attach to the page.
    virtual void setInspectable(bool inspectable) = 0;
    virtual bool isInspectable() const = 0;
    // The visible web view as PNG bytes; empty when the image cannot be encoded. Throws
    // SnapshotError with the system's description when no snapshot can be taken.
    virtual boost::asio::awaitable<std::string> takeSnapshotPNG() = 0;
    // Runs for each new-window request of the page; without one such requests are dropped.
    virtual void setNewWindowRequestHandler(NewWindowRequestHandler handler) = 0;
    // Loads the current page again.
    virtual void reload() = 0;
    // Runs on the main thread when the page's content process has ended; an empty one clears it.
    virtual void setContentProcessTerminationHandler(std::function<void()> handler) = 0;
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual std::shared_ptr<WebView> makeWebView(WebViewConfiguration configuration) = 0;
};

} // namespace nuvlo::platform
