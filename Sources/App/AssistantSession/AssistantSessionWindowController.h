// The floating writing-assistant window: borderless and transparent in the top-right corner of
// the screen, showing the session's page and following its size requests. At most one window is
// current (sharedController); the entry points open a fresh session (the hot key), a session with a
// ready instruction (the setup assistant), a session rebuilt from the output history, or a session
// another part prepared. A closed window keeps its session until the session's last task, the
// backend clean-up after a cancel included, has ended; its window and page go with the close,
// whoever still holds the controller. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "Models/AssistantSessionRehydrateResponse.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class AssistantSessionBridgeController;
class AssistantSessionWebView;
class WindowDragAreaView;
class WindowKeyboardShortcuts;

struct SetupAssistantSessionTerminalOutcome {
    std::optional<std::string> sessionId;
    // "completed" or "failed".
    std::string status;
    std::optional<std::string> resultText;
    std::optional<std::string> errorMessage;
    bool operator==(const SetupAssistantSessionTerminalOutcome&) const = default;
};

class AssistantSessionWindowController final : public AppearanceRefreshable,
                                               public std::enable_shared_from_this<AssistantSessionWindowController> {
public:
    using Size = std::pair<double, double>;
    static constexpr Size initialContentSize{300, 138};
    static constexpr double screenMargin = 20;
    // The least a page's size request leaves the window.
    static constexpr platform::Size minimumSize{1, 1};
    static constexpr double cornerRadius = 16;
    static constexpr runtime::Duration startDelay = std::chrono::milliseconds(150);

    // The current window's controller while one exists.
    static std::shared_ptr<AssistantSessionWindowController>& sharedController();
    // The hot key: raises the current window, or presents one with a new session on `client` (the
    // shared one when none is given).
    static void show(APIClient* client = nullptr);
    // A window for a session another part prepared; it becomes current without closing the last.
    static std::shared_ptr<AssistantSessionWindowController> presentWindow(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                                                           std::optional<Size> initialContentSize = {});
    // Replaces the current window with a session that runs `instruction` on `contextText`.
    static void showFromSetupAssistant(std::string instruction, std::optional<std::string> contextText,
                                       std::optional<std::string> applicationName, std::optional<std::string> modelId,
                                       std::function<void(std::optional<std::string>)> onSessionStarted,
                                       std::function<void(SetupAssistantSessionTerminalOutcome)> onSessionTerminal,
                                       APIClient* client = nullptr);
    // Replaces the current window with a past output, refining it in `input` mode.
    static void show(const AssistantSessionRehydrateResponse& response, AssistantSessionRefinementInput input,
                     APIClient* client = nullptr);

    explicit AssistantSessionWindowController(std::shared_ptr<AssistantSessionViewModel> viewModel);
    ~AssistantSessionWindowController() override;

    const std::shared_ptr<AssistantSessionViewModel> viewModel;
    // None once the window has closed.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<AssistantSessionWebView>& webView() const { return webView_; }
    const std::shared_ptr<AssistantSessionBridgeController>& bridge() const { return bridge_; }

    // Follows a size request of the session or the page, within the screen.
    void resizeWindow(double width, double height);
    void refreshAppearance() override;

private:
    void makeWindow();
    void wireWebView();
    void place(Size contentSize);
    void observeSetupAssistantStatus(std::function<void(std::optional<std::string>)> onSessionStarted,
                                     std::function<void(SetupAssistantSessionTerminalOutcome)> onSessionTerminal);
    void windowWillClose();
    static boost::asio::awaitable<void> retire(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                               std::weak_ptr<AssistantSessionWindowController> weak);

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<AssistantSessionWebView> webView_;
    std::shared_ptr<AssistantSessionBridgeController> bridge_;
    std::shared_ptr<WindowDragAreaView> dragAreaView_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::vector<runtime::Subscription> cancellables_;
    std::optional<Size> lastAutomaticResizeTarget_;
    bool hasResizedWindow_ = false;
    // Kept after the close, which the host turns into windowWillClose.
    PageWindowHost host_;
    runtime::TaskScope tasks_{"AssistantSessionWindowController"};
};

} // namespace nuvlo
