#include "App/Board/NuvloBoardWindowController.h"

#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowChrome.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

boost::json::array boardTabIdArray(const std::vector<std::string>& ids) { return boost::json::array(ids.begin(), ids.end()); }

} // namespace

NuvloBoardWindowController::NuvloBoardWindowController(std::optional<std::string> detachedTabId)
    : detachedTabId_(std::move(detachedTabId))
{
}

NuvloBoardWindowController::~NuvloBoardWindowController() = default;

std::string NuvloBoardWindowController::windowTitle(const std::optional<std::string>& detachedTabId)
{
    return detachedTabId ? "Nuvlo \u2014 To-Dos" : "Nuvlo";
}

std::optional<platform::Rect> NuvloBoardWindowController::screenFrame(
    const std::optional<std::string>& detachedTabId, platform::Point mouseLocation,
    const std::vector<std::pair<platform::Rect, platform::Rect>>& screenFrames)
{
    if (!detachedTabId)
        return std::nullopt;
    for (const auto& [frame, visible] : screenFrames)
        if (frame.contains(mouseLocation))
            return visible;
    return std::nullopt;
}

void NuvloBoardWindowController::centerPanel(platform::Window& window, platform::Size size) const
{
    const auto& server = *platform::environment().windows;
    std::vector<std::pair<platform::Rect, platform::Rect>> frames;
    for (const auto& screen : server.screens())
        frames.emplace_back(screen.frame, screen.visibleFrame);
    auto target = screenFrame(detachedTabId_, server.mouseLocation(), frames);
    if (!target) {
        const auto main = server.mainScreen();
        target = main ? main->visibleFrame : platform::Rect{{0, 0}, {1440, 900}};
    }
    window.setFrame({{target->midX() - size.width / 2, target->midY() - size.height / 2}, size});
}

void NuvloBoardWindowController::show()
{
    if (!window_.isOpen())
        build();
    const auto& panel = window_.window();
    if (panel->isMiniaturized())
        panel->deminiaturize();
    platform::environment().application->activate(true);
    panel->makeKeyAndOrderFront();
    panel->orderFront();
}

void NuvloBoardWindowController::build()
{
    auto window = NuvloBoardWindowChrome::makeWindow({{0, 0}, contentSize},
                                                     detachedTabId_ ? platform::Size{970, 520} : platform::Size{760, 520},
                                                     windowTitle(detachedTabId_));
    std::weak_ptr<NuvloBoardWindowController> weak = weak_from_this();
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_unique<WindowCollapseController>(
        window, platform::Size{collapsedHeaderWidth, collapsedHeaderHeight}, contentSize);
    centerPanel(*window, contentSize);
    webViewHost_ = NuvloBoardWebView::make(detachedTabId_, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                           NuvloBoardConversationPresentation::global);
    wireWebView(*webViewHost_);
    NuvloBoardWindowChrome::mountPage(window, *webViewHost_, contentSize, true);
    webViewHost_->loadContent();
    window_.open(window, [weak] {
        if (auto self = weak.lock())
            self->windowClosed();
    });
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
}

void NuvloBoardWindowController::wireWebView(NuvloBoardWebView& host)
{
    std::weak_ptr<NuvloBoardWindowController> weak = weak_from_this();
    auto with = [weak](auto action) {
        return [weak, action](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    };
    host.onClose = with([](NuvloBoardWindowController& self) { self.dismiss(); });
    host.onMinimize = with([](NuvloBoardWindowController& self) {
        if (self.panel())
            self.panel()->miniaturize();
    });
    host.onCollapseRequested = with([](NuvloBoardWindowController& self) { self.setCollapsed(true); });
    host.onExpandRequested = with([](NuvloBoardWindowController& self) { self.setCollapsed(false); });
    host.onReady = with([](NuvloBoardWindowController& self) {
        if (self.webViewHost_)
            fadeInWebViewContent(self.webViewHost_->webView());
    });
    host.onDetachTab = with([](NuvloBoardWindowController& self, const std::string& tabId) {
        if (const auto requested = self.onDetachTabRequested)
            requested(tabId);
    });
    host.onBringTabToFront = with([](NuvloBoardWindowController& self, const std::string& tabId) {
        if (const auto requested = self.onBringTabToFrontRequested)
            requested(tabId);
    });
    host.onOpenMeetingWorkspace = with([](NuvloBoardWindowController& self, const std::string& meetingId) {
        if (const auto requested = self.onOpenMeetingWorkspaceRequested)
            requested(meetingId);
    });
}

void NuvloBoardWindowController::setCollapsed(bool collapsed)
{
    if (collapseController_ && collapseController_->window())
        collapseController_->setCollapsed(collapsed);
}

void NuvloBoardWindowController::setDetachedTabIds(const std::vector<std::string>& tabIds)
{
    if (!webViewHost_)
        return;
    webViewHost_->detachedTabIds = tabIds;
    if (webViewHost_->bridgeInitialized())
        webViewHost_->emitBridgeCallback("onDetachedBoardTabsChanged", {{"detachedTabIds", boardTabIdArray(tabIds)}});
}

void NuvloBoardWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->emitThemeChanged();
}

void NuvloBoardWindowController::dismiss() { window_.close(); }

void NuvloBoardWindowController::windowClosed()
{
    const auto keep = shared_from_this();
    if (auto host = std::exchange(webViewHost_, nullptr))
        host->tearDown();
    keyboardShortcuts_.reset();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (const auto closed = onWindowClosed)
        closed();
}

} // namespace nuvlo
