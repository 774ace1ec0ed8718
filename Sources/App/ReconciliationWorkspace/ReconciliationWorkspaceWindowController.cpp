#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWindowController.h"

#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWebView.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size workspaceWindowSize{920, 660};
constexpr platform::Size workspaceMinimumSize{740, 520};
constexpr platform::Size workspaceCompactSize{304, 64};

} // namespace

std::shared_ptr<ReconciliationWorkspaceWindowController> ReconciliationWorkspaceWindowController::make(
    std::function<void()> completion, APIClient& client, WebViewOptions webViewOptions, std::function<double()> textScale)
{
    std::shared_ptr<ReconciliationWorkspaceWindowController> controller(
        new ReconciliationWorkspaceWindowController(std::move(completion)));
    controller->build(client, webViewOptions ? webViewOptions() : WebViewBackendAccess::defaultOptions(), std::move(textScale));
    return controller;
}

void ReconciliationWorkspaceWindowController::installInLauncher(APIClient& client, WebViewOptions webViewOptions)
{
    ReconciliationWorkspaceLauncher::shared().install(
        [&client, webViewOptions](std::function<void()> completion) -> std::shared_ptr<ReconciliationWorkspaceLauncher::Window> {
            return make(std::move(completion), client, webViewOptions);
        },
        client);
}

ReconciliationWorkspaceWindowController::ReconciliationWorkspaceWindowController(std::function<void()> completion)
    : completion_(std::move(completion))
{
}

ReconciliationWorkspaceWindowController::~ReconciliationWorkspaceWindowController() = default;

void ReconciliationWorkspaceWindowController::build(APIClient& client, const NuvloWebViewConfigurationFactory::Options& options,
                                                    std::function<double()> textScale)
{
    auto& windows = *platform::environment().windows;
    window_ = CustomBorderlessWindow::make(windows, {{0, 0}, workspaceWindowSize});
    configureCustomChromeWindow(window_, "Skill Reconciliation", false);
    auto limits = window_->sizeLimits();
    limits.contentMinSize = workspaceMinimumSize;
    window_->setSizeLimits(limits);
    WebKitWindowChromeAppearance::apply(window_);
    window_->center();
    std::weak_ptr<ReconciliationWorkspaceWindowController> weak = weak_from_this();
    windowEvents_ = window_->observe([weak](platform::WindowEvent event) {
        auto self = weak.lock();
        if (self && event == platform::WindowEvent::willClose)
            self->finish();
    });
    auto collapse = [weak](bool collapsed) {
        if (auto self = weak.lock(); self && self->collapseController_)
            self->collapseController_->setCollapsed(collapsed);
    };
    ReconciliationWorkspaceWebView::Actions actions{
        .onClose = [weak] {
            if (auto self = weak.lock())
                self->finish();
        },
        .onMinimize = [weak] {
            if (auto self = weak.lock(); self && self->window_)
                self->window_->miniaturize();
        },
        .onCollapse = [collapse] { collapse(true); },
        .onExpand = [collapse] { collapse(false); }};
    page_ = ReconciliationWorkspaceWebView::make(std::move(actions), client, options);
    const auto& view = page_->webView();
    view->setFrame({{0, 0}, workspaceWindowSize});
    view->setAutoresizing({true, true});
    window_->addWebView(view);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window_);
    collapseController_ =
        std::make_shared<WindowCollapseController>(window_, workspaceCompactSize, workspaceWindowSize, std::move(textScale));
    page_->loadContent();
}

void ReconciliationWorkspaceWindowController::show()
{
    if (!window_)
        return;
    window_->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void ReconciliationWorkspaceWindowController::refreshAppearance()
{
    if (page_)
        page_->sendThemeChanged();
}

void ReconciliationWorkspaceWindowController::finish()
{
    if (didComplete_)
        return;
    didComplete_ = true;
    if (auto completion = std::exchange(completion_, nullptr))
        completion();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (auto shortcuts = std::exchange(keyboardShortcuts_, nullptr))
        shortcuts->cleanup();
    // Only the window keeps the page's view after: nothing is sent to it any more.
    std::exchange(page_, nullptr)->detach();
    windowEvents_ = {};
    if (window_ && !window_->isClosed())
        window_->close();
}

} // namespace nuvlo
