// One standalone file-preview window: its own page shows one file an agent task produced, with the
// previews of the result pages (a native PDF view below the page's header), change watching, and
// the page's actions open, reveal, open a link, minimise and close. The page's inline previews
// reach only the folders of the files it was opened for or asked to preview. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/Transcription/PageInitDelivery.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class LocalPreviewFileSchemeHandler;
class NativeArtifactFilePreviewCoordinator;
class WindowDragAreaView;
class WindowKeyboardShortcuts;

class AgentTaskFilePreviewWindowHost final : public AppearanceRefreshable,
                                             public std::enable_shared_from_this<AgentTaskFilePreviewWindowHost> {
public:
    static constexpr std::string_view handlerName = "agentTaskBridge";
    static constexpr std::string_view logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "AgentTaskWebAssets";
    static constexpr const char* pagePath = "src/entries/file-preview.html";
    static constexpr int maxInitAttempts = 40;
    static constexpr runtime::Duration initRetryInterval = std::chrono::milliseconds(250);
    static constexpr double previewWindowInset = 4;

    // `path` is already normalised; inline previews protect what `client` keeps.
    static std::shared_ptr<AgentTaskFilePreviewWindowHost>
    make(std::string path, std::optional<std::string> agentTaskId, std::optional<std::string> rootTaskId, APIClient& client,
         BackendPortProvider port = WebViewBackendAccess::currentPort,
         const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~AgentTaskFilePreviewWindowHost() override;

    void show();
    // Only after the page's first preview request.
    void refreshAppearance() override;

    const std::string& initialPath() const { return initialPath_; }
    double chromeHeight() const { return chromeHeight_; }
    bool hasReceivedPreviewRequest() const { return initDelivery_.hasReceivedReadyAck(); }
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<platform::WebView>& webView() const;
    BundledPageHost& page() const { return *page_; }
    const NativeArtifactFilePreviewCoordinator& previews() const { return *previews_; }
    const std::shared_ptr<LocalPreviewFileSchemeHandler>& inlinePreviews() const { return inlinePreviews_; }

    // Set by the controller.
    std::function<void()> onClose;

    // The page's message, already known to come from its main frame.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    AgentTaskFilePreviewWindowHost(std::string path, std::optional<std::string> agentTaskId,
                                   std::optional<std::string> rootTaskId, BackendPortProvider port);

    void configure(platform::WebViewConfiguration& configuration);
    void handlePreviewRequest(const boost::json::object& body);
    void handleOpenRequest(std::string_view type, const boost::json::object& body);
    boost::json::object initPayload() const;
    void call(std::string_view function, std::vector<boost::json::value> args);
    void updatePDFFrame();
    void windowWillClose();

    std::string initialPath_;
    std::optional<std::string> agentTaskId_;
    std::optional<std::string> rootTaskId_;
    BackendPortProvider port_;
    std::shared_ptr<LocalPreviewFileSchemeHandler> inlinePreviews_;
    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<NativeArtifactFilePreviewCoordinator> previews_;
    std::shared_ptr<WindowDragAreaView> dragAreaView_;
    double chromeHeight_ = 86;
    std::shared_ptr<platform::Window> window_;
    runtime::Subscription windowEvents_;
    PageWindowHost host_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    // Ready once the page asks for its first preview.
    PageInitDelivery initDelivery_;
};

} // namespace nuvlo
