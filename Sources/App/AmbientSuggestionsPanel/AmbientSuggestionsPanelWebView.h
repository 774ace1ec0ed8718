// The proactive-suggestions page's host: the configured web view, the page's messages on
// "ambientSuggestionsBridge" (only from the main frame of the trusted page) and its console on
// "ambientSuggestionsLog" (any frame), the init handshake of each load, the calls into
// `window.nuvloAmbientSuggestions` and the native model menu. Main thread only; made with make().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Models/AmbientSuggestionRecord.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class View;
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class AmbientSuggestionsPanelWebView : public std::enable_shared_from_this<AmbientSuggestionsPanelWebView> {
public:
    static constexpr const char* handlerName = "ambientSuggestionsBridge";
    static constexpr const char* logHandlerName = "ambientSuggestionsLog";
    static constexpr const char* assetFolderName = "AmbientSuggestionsPanelAssets";
    static constexpr const char* pagePath = "src/entries/ambient-suggestions-panel.html";
    static constexpr std::string_view logContext = "AmbientSuggestions";
    static constexpr int maxPortRetries = 30;
    static constexpr int maxInitAckRetries = 10;
    static constexpr runtime::Duration portRetryInterval = std::chrono::milliseconds(100);
    static constexpr runtime::Duration initAckInterval = std::chrono::milliseconds(350);

    // Where the web views get their options; tests replace it.
    static std::function<NuvloWebViewConfigurationFactory::Options()>& hostOptions();
    static std::shared_ptr<AmbientSuggestionsPanelWebView> make();
    ~AmbientSuggestionsPanelWebView();

    const std::shared_ptr<platform::WebView>& webView() const;

    std::function<void(const std::string& suggestionId)> onAcceptSuggestion;
    std::function<void(const std::string& suggestionId)> onRejectSuggestion;
    std::function<void()> onDismissPanel;
    std::function<void()> onMinimizePanel;
    std::function<void(std::optional<platform::Size> compactSize)> onToggleCollapsePanel;
    std::function<void(double width, double height)> onRequestResize;
    std::function<void()> onRuntimeChanged;
    // After each ready acknowledgement, so the owner can hand the page what it holds.
    std::function<void()> onPageReady;

    bool hasReceivedReadyAck() const { return hasReceivedReadyAck_; }

    void installDragArea();
    void loadContent();
    // A load finished: a new handshake, and older ones stop.
    void didFinishNavigation();
    void sendInit(std::int64_t port);
    void sendThemeChanged();
    // Nothing when the record has no JSON form.
    void addSuggestion(const AmbientSuggestionRecord& suggestion);
    void removeSuggestion(const std::string& suggestionId);
    void statusChanged(const boost::json::object& status);
    void handleScriptMessage(const platform::ScriptMessage& message);

    void showModelPicker(const boost::json::array& models, const std::string& selectedModelId,
                         const boost::json::object& anchorRect);
    void handleModelPickerSelection(const std::string& modelId);

    // The trimmed name without a trailing parenthesised part, unless nothing would be left.
    static std::string shortModelLabel(std::string_view displayName);

private:
    AmbientSuggestionsPanelWebView(std::shared_ptr<FirstClickWebView> webView, BackendPortProvider port, std::string root);

    // The trusted port; none counts as 0.
    std::int64_t backendPort() const;
    void handleBridgeMessage(const boost::json::object& body);
    void handleLogMessage(const boost::json::value& body) const;
    void readyAcknowledged();
    void call(std::string_view function, const std::vector<boost::json::value>& args) const;
    static boost::asio::awaitable<void> sendInitWhenPortReady(std::weak_ptr<AmbientSuggestionsPanelWebView> weak,
                                                              std::uint64_t generation);

    std::shared_ptr<FirstClickWebView> webView_;
    BackendPortProvider port_;
    std::string trustedPageRoot_;
    std::shared_ptr<platform::View> dragAreaView_;
    bool hasReceivedReadyAck_ = false;
    std::uint64_t initRetryGeneration_ = 0;
    runtime::TaskScope tasks_{"AmbientSuggestionsPanelWebView"};
};

} // namespace nuvlo
