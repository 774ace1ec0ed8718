#include "App/Onboarding/SetupTaskPaneController.h"

#include "Platform/View.h"
#include "Platform/Window.h"

namespace nuvlo {

SetupTaskPaneController::SetupTaskPaneController(const std::shared_ptr<platform::Window>& window,
                                                 std::shared_ptr<platform::View> setupContentView, double minimumSetupWidth)
    : window_(window)
    , containerView_(std::make_shared<platform::View>(platform::Rect{{0, 0}, window->frame().size}))
    , setupContentView_(std::move(setupContentView))
    , minimumSetupWidth_(minimumSetupWidth)
    , baseContentMinSize_(window->sizeLimits().contentMinSize)
{
    containerView_->setAutoresizing({true, true});
    // Without a pane the setup content fills the container.
    setupContentView_->setFrame(containerView_->bounds());
    setupContentView_->setAutoresizing({true, true});
    containerView_->addSubview(setupContentView_);
}

bool SetupTaskPaneController::show(std::string agentTaskId, std::vector<std::filesystem::path> referencePaths)
{
    requests.push_back({std::move(agentTaskId), std::move(referencePaths)});
    return false;
}

void SetupTaskPaneController::windowCollapseChanged(bool isCollapsed) { isWindowCollapsed_ = isCollapsed; }

void SetupTaskPaneController::removePane()
{
    // No pane is ever shown yet; the setup content keeps filling the container.
    setupContentView_->setFrame(containerView_->bounds());
}

} // namespace nuvlo
