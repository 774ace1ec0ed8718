// The setup assistant page's native side: builds the page's web view (with its configuration
// global), turns the page's actions into window requests, diagnostics, the reference PDF and the
// actions that other parts of the setup supply, and answers each action that carries a request
// id with one "setupAssistantActionResult" event. Links open outside only for web and mail URLs;
// the page never gets a new window. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/NavigationPolicy.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo {

class APIClient;
class SetupPageHost;

class SetupAssistantWebView final : public AppearanceRefreshable, public std::enable_shared_from_this<SetupAssistantWebView> {
public:
    static constexpr const char* pagePath = "src/entries/setup-assistant.html";
    static constexpr const char* referencePdfFallbackName = "Nuvlo Setup Reference.pdf";

    using Action = std::function<void()>;
    // An action the page asks for that another part of the setup carries out.
    using PageAction =
        std::function<void(SetupAssistantWebView& page, const std::optional<boost::json::object>& payload,
                           const std::optional<std::string>& requestId)>;

    struct Callbacks {
        Action onRestartRequested;
        Action onCloseRequested;
        Action onMinimizeRequested;
        Action onCollapseRequested;
        Action onExpandRequested;
        Action onGrowForConversationRequested;
    };

    // The actions of the account, hot-key, offer and connection steps, by name; a name without
    // an action is answered by nobody.
    static const std::vector<std::string>& suppliedActionNames();

    // Builds the web view, starts loading the page and installs the drag strip.
    static std::shared_ptr<SetupAssistantWebView> make(APIClient& api, Callbacks callbacks,
                                                       const NuvloWebViewConfigurationFactory::Options& options);
    ~SetupAssistantWebView() override;

    const std::shared_ptr<platform::WebView>& webView() const;
    SetupPageHost& page() const { return *page_; }
    std::map<std::string, PageAction> suppliedActions;

    // Pushes the current theme and fonts into the page.
    void refreshAppearance() override;
    // Closes the page with its window, whoever still holds it: ends what it started (its shortcut
    // capture, not another page's), takes its bridge off the web view, and answers nothing after.
    void close();
    bool isClosed() const { return closed_; }
    // Something the page started that ends with it.
    void endWithPage(std::function<void()> ending);
    // A pending step's answer: nothing once its page is closed or gone. Steps hold the page
    // weakly, so it goes with its window.
    static void answer(const std::weak_ptr<SetupAssistantWebView>& page, const std::optional<std::string>& requestId,
                       const std::string& status, const std::string& message, const boost::json::object& resultPayload = {});
    // Nothing without a request id, nor once the page is closed.
    void dispatchActionResult(const std::optional<std::string>& requestId, const std::string& status,
                              const std::string& message, const boost::json::object& resultPayload = {});
    void handleSetupAssistantMessage(const std::string& name, const std::optional<boost::json::object>& payload,
                                     const std::optional<std::string>& requestId);

    // Link activations never navigate the page; web and mail links open in their applications.
    platform::NavigationPolicy decidePolicy(const platform::NavigationAction& action) const;
    void handleNewWindowRequest(const platform::NavigationAction& action) const;

    // Polls until the authorisation settles: every max(5, interval) seconds, the interval taken from
    // each pending answer; an "ok" with a connection refreshes its tools.
    static boost::asio::awaitable<void> pollGitHubDeviceFlow(APIClient& api, std::string deviceCode,
                                                             std::int64_t initialInterval);

    // The configuration global the page starts with.
    static boost::json::object pageConfiguration(APIClient& api);

private:
    SetupAssistantWebView(APIClient& api, Callbacks callbacks);

    void openSystemSettings(const std::optional<boost::json::object>& payload) const;
    void reportProblem(const std::optional<boost::json::object>& payload, bool openReport);
    void saveSetupReferencePdf(const std::optional<boost::json::object>& payload, const std::optional<std::string>& requestId);
    void openOutside(const std::string& url) const;

    APIClient& api_;
    Callbacks callbacks_;
    std::shared_ptr<SetupPageHost> page_;
    std::vector<std::function<void()>> endings_;
    bool closed_ = false;
    runtime::TaskScope tasks_{"SetupAssistantWebView"};
};

} // namespace nuvlo
