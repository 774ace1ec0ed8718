// The floating conversation widget: the conversation page in its own borderless window, placed and
// sized as the backend's widget settings remember it (each move and resize saved after 0.5 s of
// quiet), collapsing to its header, hidden rather than closed by the page and the delegate, and
// holding the presentation lease exactly while it is on screen and not miniaturised. Main thread
// only; the manager keeps it in a shared pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class NuvloBoardWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class ConversationWindowController final : public AppearanceRefreshable,
                                           public std::enable_shared_from_this<ConversationWindowController> {
public:
    static constexpr double collapsedHeaderHeight = 64;
    static constexpr double collapsedHeaderWidth = 300;
    static constexpr platform::Size defaultWindowSize{700, 600};
    static constexpr auto saveDelay = std::chrono::milliseconds(500);

    ConversationWindowController();
    ~ConversationWindowController() override;

    // Brings the widget forward (building it when there is none) and opens the conversation.
    void show(const std::optional<std::string>& conversationId = std::nullopt);
    // In a main-thread task: the widget settings re-read into the cache (failures ignored), then show().
    void showWithFreshSettings(std::optional<std::string> conversationId);
    // Hides the widget when it is visible, key and in the active application; otherwise shows it.
    void toggle();
    void setCollapsed(bool collapsed);
    void refreshAppearance() override;
    void saveWindowSize();
    void saveWindowPosition();

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<NuvloBoardWebView>& webViewHost() const { return webViewHost_; }
    WindowCollapseController* collapseController() const { return collapseController_.get(); }

    // The backend the widget's settings come from and go to; the pages' client when none is set.
    static APIClient*& client();

private:
    void build();
    void place(platform::Window& window);
    void wireWebView(NuvloBoardWebView& host);
    void windowEvent(int event);
    void windowWillClose();
    void orderOutAndDismiss();
    void navigateToConversation(const std::optional<std::string>& conversationId);
    void scheduleSave(std::optional<runtime::TaskId>& pending, void (ConversationWindowController::*save)());

    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<NuvloBoardWebView> webViewHost_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    runtime::Subscription windowEvents_;
    std::optional<runtime::TaskId> pendingSizeSave_;
    std::optional<runtime::TaskId> pendingPositionSave_;
    runtime::TaskScope tasks_{"ConversationWindowController"};
};

} // namespace nuvlo
