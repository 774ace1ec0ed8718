// The skill reconciliation workspace window: it hosts the workspace page, turns the page's window
// requests into window actions, keeps the page's theme current and reports once that the
// workspace has ended, by the page's close or the window's. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/Subscription.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class ReconciliationWorkspaceWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class ReconciliationWorkspaceWindowController final
    : public ReconciliationWorkspaceLauncher::Window,
      public AppearanceRefreshable,
      public std::enable_shared_from_this<ReconciliationWorkspaceWindowController> {
public:
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    // Builds the window and loads the page; the launcher shows it. Without a text-scale source
    // the process-wide text scale sizes the collapsed bar.
    static std::shared_ptr<ReconciliationWorkspaceWindowController> make(std::function<void()> completion, APIClient& client,
                                                                         WebViewOptions webViewOptions = {},
                                                                         std::function<double()> textScale = {});
    // The launcher makes its windows here from now on.
    static void installInLauncher(APIClient& client, WebViewOptions webViewOptions = {});
    ~ReconciliationWorkspaceWindowController() override;

    void show() override;
    void refreshAppearance() override;
    const std::shared_ptr<platform::Window>& window() const { return window_; }

private:
    explicit ReconciliationWorkspaceWindowController(std::function<void()> completion);

    void build(APIClient& client, const NuvloWebViewConfigurationFactory::Options& options,
               std::function<double()> textScale);
    void finish();

    std::function<void()> completion_;
    bool didComplete_ = false;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<ReconciliationWorkspaceWebView> page_;
    std::shared_ptr<WindowCollapseController> collapseController_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    runtime::Subscription windowEvents_;
};

} // namespace nuvlo
