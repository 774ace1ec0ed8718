#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"

#include <algorithm>
#include <cmath>

#include "App/AmbientSuggestionsPanel/AmbientSuggestionLaunchHelper.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWebView.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/TextScaleStep.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/PanelCommandShortcuts.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo {

namespace {

// Whatever the backend answers, the row is gone already.
boost::asio::awaitable<void> reportSuggestionOutcome(APIClient* client, std::string suggestionId, std::string outcome)
{
    try {
        auto& api = client ? *client : APIClient::shared();
        auto reporting = updateAmbientSuggestionOutcome(api, std::move(suggestionId), std::move(outcome));
        co_await std::move(reporting);
    } catch (const std::exception&) {
    }
}

boost::asio::awaitable<void> refreshStatusBarSuggestionState()
{
    auto delegate = AppDelegate::current();
    if (!delegate || !delegate->statusBarManager)
        co_return;
    const auto manager = delegate->statusBarManager;
    delegate.reset();
    auto refreshing = manager->refreshAmbientSuggestionState();
    co_await std::move(refreshing);
}

} // namespace

AmbientSuggestionsPanelWindowController::AmbientSuggestionsPanelWindowController(APIClient* client)
    : client_(client)
{
}

AmbientSuggestionsPanelWindowController::~AmbientSuggestionsPanelWindowController()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    tasks_.close();
}

bool AmbientSuggestionsPanelWindowController::isCollapsed() const { return collapseController_ && collapseController_->isCollapsed(); }

void AmbientSuggestionsPanelWindowController::createPanel()
{
    auto panel = platform::environment().windows->makeWindow(
        {{0, 0}, initialPanelSize},
        {.isPanel = true, .borderless = true, .canBecomeMain = false, .nonactivating = true, .resizable = true});
    panel->setTitle("Proactive Suggestions");
    panel->setLevel(platform::WindowLevel::floating);
    panel->setTraits(floatingPanelTraits());
    if (!BlueprintRevealVisibilityReporter::installedReporter(*panel))
        BlueprintRevealVisibilityReporter::attach(panel);
    auto limits = panel->sizeLimits();
    limits.minSize = expandedMinSize;
    limits.contentMinSize = expandedMinSize;
    panel->setSizeLimits(limits);
    webViewHost_ = AmbientSuggestionsPanelWebView::make();
    connectPage();
    const auto& view = webViewHost_->webView();
    const auto content = panel->contentView();
    view->setFrame(content ? content->bounds() : platform::Rect{{0, 0}, initialPanelSize});
    view->setAutoresizing({true, true});
    panel->addWebView(view);
    WebKitWindowChromeAppearance::apply(panel);
    webViewHost_->installDragArea();
    webViewHost_->loadContent();
    panel_ = panel;
    placeOnMainScreen();
    setupWindowCommandShortcuts();
    collapseController_ = std::make_unique<WindowCollapseController>(panel_, defaultCollapsedSize, initialPanelSize);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
}

void AmbientSuggestionsPanelWindowController::connectPage()
{
    std::weak_ptr<AmbientSuggestionsPanelWindowController> weak = weak_from_this();
    auto& page = *webViewHost_;
    page.onAcceptSuggestion = [weak](const std::string& id) {
        if (auto self = weak.lock())
            self->acceptSuggestion(id);
    };
    page.onRejectSuggestion = [weak](const std::string& id) {
        if (auto self = weak.lock())
            self->rejectSuggestion(id);
    };
    page.onDismissPanel = [weak] {
        if (auto self = weak.lock(); self && self->panel_)
            self->panel_->orderOut();
    };
    page.onMinimizePanel = [weak] {
        if (auto self = weak.lock(); self && self->panel_)
            self->panel_->miniaturize();
    };
    page.onToggleCollapsePanel = [weak](std::optional<platform::Size> compactSize) {
        if (auto self = weak.lock())
            self->toggleCollapsed(compactSize);
    };
    // The panel keeps its size.
    page.onRequestResize = [](double, double) {};
    page.onRuntimeChanged = [weak] {
        if (auto self = weak.lock())
            self->tasks_.spawn("suggestions runtime refresh", refreshStatusBarSuggestionState());
    };
    // Suggestions presented before the page was ready would otherwise never reach it.
    page.onPageReady = [weak] {
        auto self = weak.lock();
        if (!self || !self->webViewHost_)
            return;
        for (const auto& [id, suggestion] : self->suggestions)
            self->webViewHost_->addSuggestion(suggestion);
    };
}

void AmbientSuggestionsPanelWindowController::placeOnMainScreen()
{
    const auto screen = platform::environment().windows->mainScreen();
    if (!screen)
        return;
    const auto& visible = screen->visibleFrame;
    const auto size = panel_->frame().size;
    panel_->setFrame({{visible.minX() + screenInset, visible.maxY() - screenInset - size.height}, size});
}

void AmbientSuggestionsPanelWindowController::showPanel()
{
    if (!panel_)
        createPanel();
    if (!panel_)
        return;
    if (panel_->isMiniaturized())
        panel_->deminiaturize();
    if (!panel_->isVisible())
        panel_->orderFront();
}

void AmbientSuggestionsPanelWindowController::presentSuggestion(const AmbientSuggestionRecord& suggestion)
{
    suggestions.insert_or_assign(suggestion.suggestionId, suggestion);
    showPanel();
    if (webViewHost_)
        webViewHost_->addSuggestion(suggestion);
}

void AmbientSuggestionsPanelWindowController::removeSuggestion(const std::string& suggestionId)
{
    suggestions.erase(suggestionId);
    if (webViewHost_)
        webViewHost_->removeSuggestion(suggestionId);
}

void AmbientSuggestionsPanelWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->sendThemeChanged();
}

void AmbientSuggestionsPanelWindowController::acceptSuggestion(const std::string& suggestionId)
{
    const auto found = suggestions.find(suggestionId);
    if (found == suggestions.end())
        return;
    const auto suggestion = found->second;
    AmbientSuggestionLaunchHelper::launch(suggestion, client_);
    removeSuggestion(suggestionId);
    reportOutcome(suggestionId, "accepted");
}

void AmbientSuggestionsPanelWindowController::rejectSuggestion(const std::string& suggestionId)
{
    removeSuggestion(suggestionId);
    reportOutcome(suggestionId, "rejected");
}

void AmbientSuggestionsPanelWindowController::reportOutcome(const std::string& suggestionId, std::string outcome)
{
    tasks_.spawn("suggestion outcome", reportSuggestionOutcome(client_, suggestionId, std::move(outcome)));
}

void AmbientSuggestionsPanelWindowController::toggleCollapsed(std::optional<platform::Size> compactSize)
{
    const auto window = collapseController_ ? collapseController_->window() : nullptr;
    if (!window)
        return;
    if (collapseController_->isCollapsed()) {
        collapseController_->setCollapsed(false);
        return;
    }
    auto compact = compactSize.value_or(platform::Size{});
    if (!compactSize) {
        const double scale = std::max(TextScaleStep::snapped(AestheticSystem::user().textScale), 1.0);
        compact = {std::round(defaultCollapsedSize.width * scale), std::round(defaultCollapsedSize.height * scale)};
    }
    compact.width = std::min(compact.width, window->frame().size.width);
    collapseController_->markCollapsed(true);
    WindowChromeCollapse::performCollapse(*window, compact, collapseController_->state(), true);
}

void AmbientSuggestionsPanelWindowController::setupWindowCommandShortcuts()
{
    cleanupWindowCommandShortcuts();
    std::weak_ptr<platform::Window> weakPanel = panel_;
    localKeyMonitor_ = installPanelCommandShortcuts(weakPanel, [weakPanel] {
        if (const auto panel = weakPanel.lock())
            panel->orderOut();
    });
}

} // namespace nuvlo
