// The native host of the board page and the conversation page: the configured web view, the init
// handshake once the trusted backend port is known, the page's messages on "nuvloBoardBridge"
// (taken only from the trusted page's main frame, each in a main-thread task of its own) and its
// console lines on "jsLog", calls into `window.nuvloBoardBridge`, the status icon, origin
// navigation and composer focus. Voice, files, previews and the embedded surfaces are areas of
// their own. Owned by its window's controller; made with make(). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/Board/NuvloBoardPageKinds.h"
#include "App/Conversation/ConversationDetachedThreadsObserver.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
class Window;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;
class LocalPreviewFileSchemeHandler;
class NuvloBoardFiles;
class NuvloBoardPreviews;
class NuvloBoardSurfaces;
class NuvloBoardVoiceCapture;
class WindowDragAreaView;

class NuvloBoardWebView final : public ConversationDetachedThreadsObserver,
                                public std::enable_shared_from_this<NuvloBoardWebView> {
public:
    static constexpr const char* handlerName = "nuvloBoardBridge";
    static constexpr const char* logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "NuvloBoardWebAssets";
    static constexpr const char* boardPagePath = "src/entries/nuvlo-board.html";
    static constexpr const char* conversationPagePath = "src/entries/conversation.html";
    static constexpr const char* logContext = "NuvloBoard";
    // Retries of the port read before the handshake gives up.
    static constexpr int maxPortRetries = 30;
    static constexpr double dragAreaHeight = 44;

    static std::shared_ptr<NuvloBoardWebView> make(std::optional<std::string> detachedTabId,
                                                   NuvloBoardWebViewEntryPage entryPage,
                                                   std::optional<std::string> initialConversationId,
                                                   NuvloBoardConversationPresentation presentation);
    // The options of the board's web views: by default the process's store, port, resource folder
    // and the user's appearance.
    static std::function<NuvloWebViewConfigurationFactory::Options()>& hostOptions();
    ~NuvloBoardWebView() override;
    NuvloBoardWebView(const NuvloBoardWebView&) = delete;
    NuvloBoardWebView& operator=(const NuvloBoardWebView&) = delete;

    const std::shared_ptr<platform::WebView>& webView() const;
    const std::shared_ptr<WindowDragAreaView>& dragAreaView() const { return dragArea_; }

    // Host callbacks; each is called only when set.
    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void()> onReady;
    std::function<void(const std::string& tabId)> onDetachTab;
    std::function<void(const std::string& tabId)> onBringTabToFront;
    std::function<void(const std::string& meetingId)> onOpenMeetingWorkspace;
    std::function<void()> onCollapseRequested;
    std::function<void()> onExpandRequested;
    // The window that shows the page; set by the host.
    std::weak_ptr<platform::Window> hostWindow;
    // Board tabs that have their own window; the board window keeps it current.
    std::vector<std::string> detachedTabIds;

    const std::optional<std::string>& detachedTabId() const { return detachedTabId_; }
    NuvloBoardWebViewEntryPage entryPage() const { return entryPage_; }
    const std::optional<std::string>& initialConversationId() const { return initialConversationId_; }
    NuvloBoardConversationPresentation conversationPresentation() const { return presentation_; }
    bool bridgeInitialized() const { return bridgeInitialized_; }
    bool hasDeliveredThemeReady() const { return hasDeliveredThemeReady_; }
    const std::vector<std::string>& detachedConversationIds() const { return detachedConversationIds_; }
    const std::optional<std::pair<std::string, std::string>>& pendingAgentTaskOriginNavigation() const
    {
        return pendingOriginNavigation_;
    }

    // The window-drag strip along the page's top edge.
    void installDragArea();
    void loadContent();

    // `window.nuvloBoardBridge.<name>(<payload>)` when the page has it; not awaited, and nothing
    // when the payload has no JSON form.
    void emitBridgeCallback(std::string_view name, const boost::json::object& payload);
    // For the origin types the board knows and a non-blank id: sent, or kept for the next init.
    bool navigateToAgentTaskOrigin(const std::string& originType, const std::string& originId);
    void focusConversationComposer();
    // "onThemeChanged" with the current theme and fonts.
    void emitThemeChanged();
    // Sends the status item's current icon as a PNG data URL; nothing when it cannot be had.
    void emitCurrentStatusIcon();
    void updateDetachedConversations(const std::vector<std::string>& conversationIds) override;

    // No preview, observer, surface or voice capture outlives the window.
    void tearDown();

    void handleScriptMessage(const platform::ScriptMessage& message);

    NuvloBoardVoiceCapture& voice() const { return *voice_; }
    NuvloBoardFiles& files() const { return *files_; }
    NuvloBoardSurfaces& surfaces() const { return *surfaces_; }
    // Serves the page's inline previews from the folders it was granted.
    LocalPreviewFileSchemeHandler& inlinePreviews() const { return *inlinePreviews_; }
    runtime::TaskScope& tasks() { return tasks_; }

private:
    NuvloBoardWebView(std::shared_ptr<FirstClickWebView> webView, std::optional<std::string> detachedTabId,
                      NuvloBoardWebViewEntryPage entryPage, std::optional<std::string> initialConversationId,
                      NuvloBoardConversationPresentation presentation, BackendPortProvider port,
                      std::optional<std::string> resourcesRoot);
    void install(std::shared_ptr<LocalPreviewFileSchemeHandler> inlinePreviews);
    void handleLogMessage(const boost::json::value& body);
    void handleMessage(const boost::json::object& body);
    bool handleWindowMessage(std::string_view type);
    bool handleTabMessage(std::string_view type, const boost::json::object& body);
    bool handleLinkMessage(std::string_view type, const boost::json::object& body);
    void sendInit(std::int64_t port);

    static boost::asio::awaitable<void> sendInitWhenPortReady(std::weak_ptr<NuvloBoardWebView> weak);

    std::shared_ptr<FirstClickWebView> webView_;
    std::optional<std::string> detachedTabId_;
    NuvloBoardWebViewEntryPage entryPage_;
    std::optional<std::string> initialConversationId_;
    NuvloBoardConversationPresentation presentation_;
    BackendPortProvider port_;
    // The application's resources folder; none when the bundle has none.
    std::optional<std::string> resourcesRoot_;
    std::string trustedPageRoot_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
    bool bridgeInitialized_ = false;
    bool hasDeliveredThemeReady_ = false;
    std::vector<std::string> detachedConversationIds_;
    std::optional<std::pair<std::string, std::string>> pendingOriginNavigation_;
    bool pendingConversationComposerFocus_ = false;
    std::shared_ptr<LocalPreviewFileSchemeHandler> inlinePreviews_;
    std::unique_ptr<NuvloBoardVoiceCapture> voice_;
    std::unique_ptr<NuvloBoardFiles> files_;
    std::unique_ptr<NuvloBoardPreviews> previews_;
    std::unique_ptr<NuvloBoardSurfaces> surfaces_;
    runtime::Subscription statusIconObserver_;
    runtime::TaskScope tasks_{"NuvloBoardWebView"};
};

} // namespace nuvlo
