#include "App/Meeting/Windows/MeetingCompanionWebWindowController.h"

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/ClosableBorderlessPanel.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::meeting {

std::shared_ptr<MeetingCompanionWebWindowController> MeetingCompanionWebWindowController::make(
    std::shared_ptr<MeetingSessionCoordinator> coordinator)
{
    return std::shared_ptr<MeetingCompanionWebWindowController>(
        new MeetingCompanionWebWindowController(std::move(coordinator)));
}

MeetingCompanionWebWindowController::MeetingCompanionWebWindowController(
    std::shared_ptr<MeetingSessionCoordinator> coordinator)
    : coordinator_(coordinator)
{
}

MeetingCompanionWebWindowController::~MeetingCompanionWebWindowController()
{
    windowEvents_ = {};
    if (window_)
        window_->close();
}

bool MeetingCompanionWebWindowController::isCollapsed() const
{
    return collapseController_ && collapseController_->isCollapsed();
}

void MeetingCompanionWebWindowController::show()
{
    if (window_) {
        raise();
        return;
    }
    auto coordinator = coordinator_.lock();
    if (!coordinator)
        return;
    makeWindow();
    page_ = MeetingAssistantWebView::make({MeetingAssistantWebView::companionEntry, false},
                                          WebViewBackendAccess::defaultOptions());
    page_->installDragArea(dragAreaHeight, dragAreaLeadingWidth, dragAreaTrailingWidth);
    connectPage(std::move(coordinator));
    const auto& view = page_->webView();
    const auto content = window_->contentView();
    view->setFrame(content ? content->bounds() : platform::Rect{{0, 0}, initialContentSize});
    view->setAutoresizing({true, true});
    window_->addWebView(view);
    WebKitWindowChromeAppearance::apply(window_);
    window_->center();
    collapseController_ = std::make_unique<WindowCollapseController>(window_, compactSize, initialContentSize);
    page_->loadContent();
    raise();
}

void MeetingCompanionWebWindowController::makeWindow()
{
    window_ = ClosableBorderlessPanel::make(*platform::environment().windows, {{0, 0}, initialContentSize});
    window_->setResizable(true);
    window_->setTitle(windowTitle);
    window_->setLevel(platform::WindowLevel::floating);
    auto traits = floatingPageWindowTraits(window_->traits());
    traits.hasShadow = false;
    traits.isOpaque = false;
    window_->setTraits(traits);
    BlueprintRevealVisibilityReporter::attach(window_);
    auto limits = window_->sizeLimits();
    limits.minSize = minimumSize;
    window_->setSizeLimits(limits);
    windowEvents_ = window_->observe([weak = weak_from_this()](platform::WindowEvent event) {
        if (auto self = weak.lock(); self && event == platform::WindowEvent::willClose)
            self->windowWillClose();
    });
}

void MeetingCompanionWebWindowController::connectPage(std::shared_ptr<MeetingSessionCoordinator> coordinator)
{
    std::weak_ptr<MeetingCompanionWebWindowController> weak = weak_from_this();
    page_->onClose = [weak] {
        if (auto self = weak.lock(); self && self->window_)
            self->window_->close();
    };
    page_->onMinimize = [weak] {
        if (auto self = weak.lock(); self && self->window_)
            self->window_->miniaturize();
    };
    page_->onToggleCollapse = [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->applyCollapse(collapsed);
    };
    // The companion page's pane extent is the standalone window's concern; here it does nothing.
    attachment_ = std::make_unique<MeetingPageAttachment>(std::move(coordinator), page_, [weak] {
        if (auto self = weak.lock(); self && self->onReady)
            self->onReady();
    });
}

void MeetingCompanionWebWindowController::raise()
{
    if (window_->isMiniaturized())
        window_->deminiaturize();
    window_->makeKeyAndOrderFront();
    // Also while another application is active.
    window_->orderFront();
}

void MeetingCompanionWebWindowController::applyCollapse(bool collapsed)
{
    if (page_)
        page_->installDragArea(dragAreaHeight, dragAreaLeadingWidth, collapsed ? 0 : dragAreaTrailingWidth);
    if (collapseController_)
        collapseController_->setCollapsed(collapsed);
}

void MeetingCompanionWebWindowController::windowWillClose()
{
    // The owner lets go of this controller in `onClosed`.
    const auto keptAlive = shared_from_this();
    // Detaching tears the page down; the last page to leave ends the session.
    if (attachment_)
        std::exchange(attachment_, nullptr)->detach();
    page_.reset();
    collapseController_.reset();
    window_.reset();
    windowEvents_ = {};
    if (onClosed)
        onClosed();
}

} // namespace nuvlo::meeting
