#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"

#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/MiniPanelWindow.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/PanelCommandShortcuts.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowChromeCollapse.h"

namespace nuvlo {

namespace {

constexpr auto miniPanelFade = std::chrono::milliseconds(180);

} // namespace

ScheduledRunMiniPanelWindowController::~ScheduledRunMiniPanelWindowController()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    // A fade still under way would leave the panel up without its owner.
    if (panel_)
        panel_->orderOut();
}

void ScheduledRunMiniPanelWindowController::createPanel()
{
    const platform::Size size{initialContentSize.width + 2 * chromeInset, initialContentSize.height + 2 * chromeInset};
    auto panel = MiniPanelWindow::make(size, "Scheduled Runs");
    std::weak_ptr<ScheduledRunMiniPanelWindowController> weak = weak_from_this();
    panel->setShouldCloseHandler([weak] {
        if (auto self = weak.lock())
            self->hide();
        return false;
    });
    webViewHost_ = ScheduledRunMiniPanelWebView::make();
    webViewHost_->onOpenAgentTask = [weak](const std::string& agentTaskId, const std::string& runId) {
        auto self = weak.lock();
        if (self && self->onOpenAgentTask)
            self->onOpenAgentTask(agentTaskId, runId);
    };
    auto hideLater = [weak] {
        if (auto self = weak.lock())
            self->hide();
    };
    webViewHost_->onDismissPanel = hideLater;
    webViewHost_->onPanelEmpty = hideLater;
    webViewHost_->onMinimizePanel = [weak] {
        if (auto self = weak.lock(); self && self->panel_)
            self->panel_->miniaturize();
    };
    webViewHost_->onRequestResize = [weak](double width, double height) {
        if (auto self = weak.lock())
            self->resizeToContent(width, height);
    };
    const auto& view = webViewHost_->webView();
    view->setFrame(panel->contentView()->bounds());
    panel->addWebView(view);
    WebKitWindowChromeAppearance::apply(panel);
    webViewHost_->installDragArea();
    panel_ = panel;
    positionBottomRight();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    setupWindowCommandShortcuts();
    webViewHost_->loadContent();
}

void ScheduledRunMiniPanelWindowController::positionBottomRight() { MiniPanelWindow::placeBottomRight(*panel_, 16); }

void ScheduledRunMiniPanelWindowController::orderFrontIfHidden()
{
    if (!panel_)
        createPanel();
    const bool fadingOut = hiding_.isOpen();
    if (panel_->isVisible() && !fadingOut)
        return;
    hiding_.end();
    if (fadingOut && panel_->isVisible()) {
        // Back from where the fade has brought it; the fade's end no longer orders it out.
        panel_->animateAlpha(1, miniPanelFade, [] {});
        return;
    }
    positionBottomRight();
    panel_->setAlphaValue(0);
    panel_->orderFront();
    panel_->animateAlpha(1, miniPanelFade, [] {});
}

void ScheduledRunMiniPanelWindowController::hide()
{
    if (!panel_)
        return;
    std::weak_ptr<ScheduledRunMiniPanelWindowController> weak = weak_from_this();
    // The panel and its page stay made for the next show.
    std::weak_ptr<platform::Window> weakPanel = panel_;
    panel_->animateAlpha(0, miniPanelFade, [weak, weakPanel, fade = hiding_.begin()] {
        if (!fade.isCurrent())
            return;
        if (auto panel = weakPanel.lock())
            panel->orderOut();
        if (auto self = weak.lock()) {
            self->hasResizedSinceShown_ = false;
            self->hiding_.end();
        }
    });
}

void ScheduledRunMiniPanelWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->sendThemeChanged();
}

void ScheduledRunMiniPanelWindowController::resizeToContent(double width, double height)
{
    if (!panel_)
        return;
    const auto visible = PageGivenSize::visibleFrameFor(*panel_);
    const auto content = PageGivenSize::within({width, height}, minimumContentSize,
                                               PageGivenSize::largestWithin(visible, chromeInset));
    if (!content)
        return;
    const auto current = panel_->frame();
    const platform::Size size{content->width + 2 * chromeInset, content->height + 2 * chromeInset};
    platform::Rect target{{current.maxX() - size.width, current.minY()}, size};
    if (visible)
        target = WindowChromeCollapse::clamp(target, *visible);
    if (!panel_->isVisible()) {
        panel_->setFrame(target);
        return;
    }
    // The first resize after a show lands at once while the blueprint reveal runs.
    const bool animate = hasResizedSinceShown_ || !AestheticSystem::user().blueprintReveal;
    panel_->setFrame(target, animate);
    hasResizedSinceShown_ = true;
}

void ScheduledRunMiniPanelWindowController::setupWindowCommandShortcuts()
{
    std::weak_ptr<ScheduledRunMiniPanelWindowController> weak = weak_from_this();
    localKeyMonitor_ = installPanelCommandShortcuts(panel_, [weak] {
        if (auto self = weak.lock())
            self->hide();
    });
}

} // namespace nuvlo
