#include "App/Meeting/Windows/MeetingWindowPage.h"

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/ClosableBorderlessPanel.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::meeting {

MeetingWindowPage::MeetingWindowPage(std::shared_ptr<MeetingSessionCoordinator> coordinator, Layout layout)
    : coordinator_(std::move(coordinator))
    , layout_(layout)
{
}

MeetingWindowPage::~MeetingWindowPage()
{
    windowEvents_ = {};
    if (window_)
        window_->close();
}

void MeetingWindowPage::makePanel(const Traits& traits, std::function<void()> willClose)
{
    window_ = ClosableBorderlessPanel::make(*platform::environment().windows, {{0, 0}, layout_.contentSize});
    window_->setResizable(true);
    window_->setTitle(layout_.title);
    window_->setLevel(platform::WindowLevel::floating);
    window_->setTraits(traits(window_->traits()));
    BlueprintRevealVisibilityReporter::attach(window_);
    if (layout_.minimumSize) {
        auto limits = window_->sizeLimits();
        limits.minSize = *layout_.minimumSize;
        window_->setSizeLimits(limits);
    }
    windowEvents_ = window_->observe([willClose = std::move(willClose)](platform::WindowEvent event) {
        if (event == platform::WindowEvent::willClose)
            willClose();
    });
}

void MeetingWindowPage::makePage(const std::string& entry, std::function<void(bool collapsed)> onToggleCollapse)
{
    page_ = MeetingAssistantWebView::make({entry, false}, WebViewBackendAccess::defaultOptions());
    const auto& view = page_->webView();
    const auto content = window_->contentView();
    view->setFrame(content ? content->bounds() : platform::Rect{{0, 0}, layout_.contentSize});
    view->setAutoresizing({true, true});
    page_->installDragArea(layout_.dragStripHeight, layout_.dragStripLeadingWidth, layout_.dragStripTrailingWidth);
    // The page hears nothing once detached, so these never outlive the panel's time with it.
    std::weak_ptr<platform::Window> weakWindow = window_;
    page_->onClose = [weakWindow] {
        if (auto window = weakWindow.lock())
            window->close();
    };
    page_->onMinimize = [weakWindow] {
        if (auto window = weakWindow.lock())
            window->miniaturize();
    };
    page_->onToggleCollapse = std::move(onToggleCollapse);
}

void MeetingWindowPage::attach(std::function<void()> onReady)
{
    attachment_ = std::make_unique<MeetingPageAttachment>(coordinator_.lock(), page_, std::move(onReady));
}

void MeetingWindowPage::present()
{
    window_->addWebView(page_->webView());
    WebKitWindowChromeAppearance::apply(window_);
    window_->center();
    collapseController_ = std::make_unique<WindowCollapseController>(window_, layout_.compactSize, layout_.contentSize);
}

void MeetingWindowPage::raise()
{
    if (window_->isMiniaturized())
        window_->deminiaturize();
    window_->makeKeyAndOrderFront();
    // Also while another application is active.
    window_->orderFront();
}

void MeetingWindowPage::setCollapsed(bool collapsed, double stripHeight, double collapsedTrailingWidth)
{
    if (page_)
        page_->installDragArea(stripHeight, layout_.dragStripLeadingWidth,
                               collapsed ? collapsedTrailingWidth : layout_.dragStripTrailingWidth);
    if (collapseController_)
        collapseController_->setCollapsed(collapsed);
}

bool MeetingWindowPage::isCollapsed() const { return collapseController_ && collapseController_->isCollapsed(); }

MeetingWindowPage::Released MeetingWindowPage::close()
{
    if (auto attachment = std::exchange(attachment_, nullptr))
        attachment->detach();
    collapseController_.reset();
    windowEvents_ = {};
    return {std::exchange(page_, nullptr), std::exchange(window_, nullptr)};
}

} // namespace nuvlo::meeting
