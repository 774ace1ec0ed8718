#include "App/StartupLoading/StartupLoadingWindowController.h"

#include <algorithm>
#include <cmath>

#include "App/StartupLoading/StartupLoadingWebView.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/TextScaleStep.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

std::shared_ptr<StartupLoadingWindowController> StartupLoadingWindowController::make(
    StartupLoadingViewModel::StatusFetcher fetchStatus)
{
    std::shared_ptr<StartupLoadingWindowController> controller(new StartupLoadingWindowController());
    controller->build(std::move(fetchStatus));
    return controller;
}

StartupLoadingWindowController::~StartupLoadingWindowController() = default;

platform::Size StartupLoadingWindowController::contentSize(double textScale)
{
    const double scale = std::max(1.0, TextScaleStep::snapped(textScale));
    // std::round takes halves away from zero.
    return {std::round(baseContentSize.width * scale), std::round(baseContentSize.height * scale)};
}

void StartupLoadingWindowController::build(StartupLoadingViewModel::StatusFetcher fetchStatus)
{
    const auto size = contentSize(AestheticSystem::user().textScale);
    makeWindow(size);
    const auto& window = window_.window();
    viewModel_ = StartupLoadingViewModel::make(std::move(fetchStatus));
    webViewHost_ = StartupLoadingWebView::make();
    installBridgeActions();

    const auto& webView = webViewHost_->webView();
    webView->setFrame({{0, 0}, size});
    webView->setAutoresizing({true, true});
    window->addWebView(webView);
    WebKitWindowChromeAppearance::apply(window);
    // The strip's leftmost points stay with the page (its controls); the rest drags the window.
    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, size.height - dragAreaHeight}, {size.width, dragAreaHeight}}, dragAreaLeadingInteractiveWidth, 0);
    dragArea->setAutoresizing({true, false});
    webView->addSubview(std::move(dragArea));

    // Command-W asks as the close button does: the window stays until the owner hides it.
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(
        window, weakly([](StartupLoadingWindowController& self) { self.completeViewModel(); }));
    collapseController_ = std::make_unique<WindowCollapseController>(window, compactSize, size);

    viewModel_->onMessageChanged = weakly([](StartupLoadingWindowController& self, const std::string& message) {
        if (self.webViewHost_)
            self.webViewHost_->sendStatus(message);
    });
    viewModel_->startMonitoring();
    webViewHost_->loadContent(viewModel_->currentMessage());
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());

    window->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void StartupLoadingWindowController::makeWindow(platform::Size size)
{
    auto& windows = *platform::environment().windows;
    auto window = CustomBorderlessWindow::make(windows, {{0, 0}, size});
    configureCustomChromeWindow(window, "Nuvlo", false);
    window->setLevel(platform::WindowLevel::floating);
    if (const auto screen = windows.mainScreen()) {
        const auto& frame = screen->frame;
        window->setFrame({{frame.midX() - size.width / 2, frame.midY() - size.height / 2}, size});
    }
    window->setShouldCloseHandler(
        [weak = weak_from_this()] {
            auto self = weak.lock();
            return self ? self->windowShouldClose() : false;
        });
    // A close from elsewhere (the quit) ends what the window started as the hide does.
    window_.open(std::move(window), weakly([](StartupLoadingWindowController& self) { self.hideWindow(); }));
}

void StartupLoadingWindowController::installBridgeActions()
{
    webViewHost_->onDrawnIn = weakly([](StartupLoadingWindowController& self) {
        if (self.viewModel_)
            self.viewModel_->markDrawnIn();
    });
    webViewHost_->onClose = weakly([](StartupLoadingWindowController& self) { self.completeViewModel(); });
    webViewHost_->onMinimize = weakly([](StartupLoadingWindowController& self) {
        if (const auto& window = self.window_.window())
            window->miniaturize();
    });
    webViewHost_->onCollapse = weakly([](StartupLoadingWindowController& self) {
        if (self.collapseController_)
            self.collapseController_->setCollapsed(true);
    });
    webViewHost_->onExpand = weakly([](StartupLoadingWindowController& self) {
        if (self.collapseController_)
            self.collapseController_->setCollapsed(false);
    });
    // Without a page the window stays up, empty, until the view model's fail-safe ends it.
    webViewHost_->onNavigationFailed = [] {};
}

void StartupLoadingWindowController::completeViewModel()
{
    if (viewModel_ && !viewModel_->didComplete())
        viewModel_->complete();
}

bool StartupLoadingWindowController::windowShouldClose()
{
    completeViewModel();
    return false;
}

void StartupLoadingWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->sendThemeChanged();
}

void StartupLoadingWindowController::hideWindow()
{
    if (didHide_)
        return;
    didHide_ = true;
    if (viewModel_)
        viewModel_->stopMonitoring();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    keyboardShortcuts_.reset();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (webViewHost_)
        webViewHost_->tearDown();
    webViewHost_.reset();
    window_.close();
}

} // namespace nuvlo
