// The writing assistant's page host: the page on "assistantSessionBridge" (acted on only from the
// main frame of the page in its own assets folder), the events of the page protocol delivered to
// window.nuvloAssistantSession.onEvent, the init repeated until the page reports ready, and the
// native model menu. It knows nothing of the session; the window wires its callbacks. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/AssistantSession/AssistantSessionBridgeOutput.h"
#include "App/AssistantSession/AssistantSessionModelPickerPopover.h"
#include "App/Transcription/PageInitDelivery.h"
#include "Platform/Geometry.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class Popover;
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class AssistantSessionWebView final : public AssistantSessionBridgeOutput,
                                      public std::enable_shared_from_this<AssistantSessionWebView> {
public:
    static constexpr std::string_view handlerName = "assistantSessionBridge";
    static constexpr std::string_view logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "AssistantSessionWebAssets";
    static constexpr const char* pagePath = "src/entries/assistant-session.html";
    static constexpr std::string_view pageFunction = "window.nuvloAssistantSession && window.nuvloAssistantSession.onEvent";

    // What the writing assistant's pages (this one and the output history) are made with; by
    // default the process's store, resource folder and the user's appearance.
    static std::function<NuvloWebViewConfigurationFactory::Options()>& hostOptions();

    static std::shared_ptr<AssistantSessionWebView> make() { return make(hostOptions()()); }
    static std::shared_ptr<AssistantSessionWebView> make(const NuvloWebViewConfigurationFactory::Options& options);
    ~AssistantSessionWebView() override;

    const std::shared_ptr<platform::WebView>& webView() const;
    BundledPageHost& page() const { return *page_; }
    bool hasReceivedReadyAck() const { return initDelivery_.hasReceivedReadyAck(); }
    // The open model menu; none when it is closed.
    const std::shared_ptr<platform::Popover>& modelPickerPopover() const { return modelPickerPopover_; }

    std::function<void(double width, double height)> onResize;
    std::function<void(const boost::json::object& intent)> onIntent;
    std::function<void()> onReady;
    std::function<void(const std::string& modelId)> onModelPickerSelection;

    // A missing page leaves the window blank.
    void loadContent();
    // Init delivery stops and the page's handlers go.
    void tearDown();

    void sendInit(boost::json::object theme) override;
    void sendSnapshot(std::int64_t revision, boost::json::object payload) override;
    void sendDelta(std::int64_t revision, boost::json::object payload) override;
    void sendMeter(float audioLevel) override;
    void sendThemeChanged(boost::json::object theme) override;
    // `anchorRect` in the web view's coordinates.
    void showNativeModelPicker(const std::vector<ModelPickerOption>& models,
                               const std::optional<std::string>& selectedModelId, const platform::Rect& anchorRect);

    // The page's message, already known to come from its page.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult&) {}

private:
    AssistantSessionWebView();

    void deliver(const boost::json::value& event);
    void handleModelPickerRequest(const boost::json::object& body);

    std::shared_ptr<BundledPageHost> page_;
    PageInitDelivery initDelivery_;
    std::shared_ptr<platform::Popover> modelPickerPopover_;
};

} // namespace nuvlo
