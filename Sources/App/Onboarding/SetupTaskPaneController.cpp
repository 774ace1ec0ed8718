#include "App/Onboarding/SetupTaskPaneController.h"

#include <algorithm>
#include <functional>

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/Onboarding/SetupTaskPaneView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/View.h"
#include "Platform/Window.h"

namespace nuvlo {

namespace {

// A view that has its owner lay it out again whenever its size changes.
class PaneContainerView final : public platform::View {
public:
    using View::View;
    void layout() override
    {
        if (onLayout)
            onLayout();
    }
    std::function<void()> onLayout;
};

} // namespace

SetupTaskPaneController::SetupTaskPaneController(const std::shared_ptr<platform::Window>& window,
                                                 std::shared_ptr<platform::View> setupContentView, double minimumSetupWidth)
    : window_(window)
    , containerView_(std::make_shared<PaneContainerView>(platform::Rect{{0, 0}, window->frame().size}))
    , setupContentView_(std::move(setupContentView))
    , minimumSetupWidth_(minimumSetupWidth)
    , baseContentMinSize_(window->sizeLimits().contentMinSize)
{
    containerView_->setAutoresizing({true, true});
    containerView_->addSubview(setupContentView_);
    // The container goes with the controller; the controller may not.
    static_cast<PaneContainerView&>(*containerView_).onLayout = [this] { layoutContainer(); };
    layoutContainer();
}

SetupTaskPaneController::~SetupTaskPaneController()
{
    static_cast<PaneContainerView&>(*containerView_).onLayout = nullptr;
    if (host_)
        host_->tearDown();
}

void SetupTaskPaneController::layoutContainer()
{
    const auto bounds = containerView_->bounds();
    if (!paneView_ || isWindowCollapsed_) {
        setupContentView_->setFrame(bounds);
        return;
    }
    const double paneX = bounds.size.width - paneInset - paneWidth;
    paneView_->setFrame({{paneX, paneInset}, {paneWidth, std::max(0.0, bounds.size.height - 2 * paneInset)}});
    setupContentView_->setFrame({{0, 0}, {std::max(0.0, paneX), bounds.size.height}});
}

bool SetupTaskPaneController::show(std::string agentTaskId, std::vector<std::filesystem::path> referencePaths)
{
    const auto window = window_.lock();
    if (!window || isWindowCollapsed_)
        return false;
    AgentTaskResultEmbeddedHost::PendingWebCommand registration{
        AgentTaskResultEmbeddedHost::PendingWebCommand::Register{std::move(agentTaskId), std::move(referencePaths)}};
    if (paneView_ && host_) {
        host_->dispatchOrQueueWebCommand(std::move(registration));
        return true;
    }
    auto screen = window->screen();
    if (!screen)
        screen = platform::environment().windows->mainScreen();
    if (!screen)
        return false;
    const auto& visible = screen->visibleFrame;
    const auto frame = window->frame();
    const double targetWidth = std::min(visible.size.width, frame.size.width + preferredPaneWidth);
    const double width = std::min(targetWidth - minimumSetupWidth_, preferredPaneWidth);
    if (width < narrowestPaneWidth)
        return false;
    const double x = std::min(std::max(frame.origin.x, visible.minX()), visible.maxX() - targetWidth);

    paneView_ = std::make_shared<SetupTaskPaneView>(platform::Rect{});
    paneView_->onCloseRequested = [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->closePane();
    };
    containerView_->addSubview(paneView_);
    paneWidth = width;
    layoutContainer();
    auto limits = window->sizeLimits();
    limits.contentMinSize = {baseContentMinSize_.width + width, baseContentMinSize_.height};
    window->setSizeLimits(limits);
    window->setFrame({{x, frame.origin.y}, {targetWidth, frame.size.height}}, true);

    host_ = AgentTaskResultEmbeddedHost::make(paneView_->bodyView(), {}, window);
    host_->dispatchOrQueueWebCommand(std::move(registration));
    return true;
}

void SetupTaskPaneController::windowCollapseChanged(bool isCollapsed)
{
    if (isCollapsed == isWindowCollapsed_)
        return;
    isWindowCollapsed_ = isCollapsed;
    if (paneView_) {
        if (isCollapsed)
            paneView_->removeFromSuperview();
        else
            containerView_->addSubview(paneView_);
    }
    layoutContainer();
}

void SetupTaskPaneController::closePane()
{
    const auto window = window_.lock();
    if (!paneView_)
        return;
    const double width = paneWidth;
    removePane();
    paneWidth = 0;
    if (!window)
        return;
    auto limits = window->sizeLimits();
    limits.contentMinSize = baseContentMinSize_;
    window->setSizeLimits(limits);
    const auto frame = window->frame();
    window->setFrame({frame.origin, {std::max(baseContentMinSize_.width, frame.size.width - width), frame.size.height}}, true);
}

void SetupTaskPaneController::removePane()
{
    if (host_) {
        host_->tearDown();
        host_.reset();
    }
    if (paneView_) {
        paneView_->removeFromSuperview();
        paneView_.reset();
    }
    layoutContainer();
}

} // namespace nuvlo
