#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"

#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowPlacement.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"

namespace nuvlo {

namespace {

constexpr platform::Size detachedWindowSize{560, 400};

double detachedScreenOverlap(const platform::Rect& a, const platform::Rect& b)
{
    const auto overlap = a.intersection(b);
    return overlap.size.width * overlap.size.height;
}

} // namespace

DetachedAgentTaskWindowManager& DetachedAgentTaskWindowManager::shared()
{
    static DetachedAgentTaskWindowManager manager;
    return manager;
}

std::vector<std::string> DetachedAgentTaskWindowManager::rootTaskIds() const
{
    std::vector<std::string> roots;
    for (const auto& [root, controller] : controllers_)
        roots.push_back(root);
    return roots;
}

std::shared_ptr<DetachedAgentTaskWindowController> DetachedAgentTaskWindowManager::controller(const std::string& rootTaskId) const
{
    const auto found = controllers_.find(rootTaskId);
    return found == controllers_.end() ? nullptr : found->second;
}

void DetachedAgentTaskWindowManager::open(const std::string& rootTaskId,
                                          const std::shared_ptr<platform::Window>& originatingWindow)
{
    if (rootTaskId.empty())
        return;
    if (const auto existing = controller(rootTaskId)) {
        existing->bringToFront();
        broadcastDetachedRoots();
        return;
    }
    auto& windows = *platform::environment().windows;
    const auto main = windows.mainScreen();
    const platform::Rect mainVisible = main ? main->visibleFrame : platform::Rect{{0, 0}, {1440, 900}};
    platform::Rect source{{mainVisible.midX() - 280, mainVisible.midY() - 200}, detachedWindowSize};
    std::optional<platform::Rect> visible;
    if (originatingWindow) {
        source = originatingWindow->frame();
        if (const auto screen = originatingWindow->screen())
            visible = screen->visibleFrame;
    }
    if (!visible) {
        double largest = 0;
        for (const auto& screen : windows.screens())
            if (const double area = detachedScreenOverlap(screen.visibleFrame, source); area > largest) {
                largest = area;
                visible = screen.visibleFrame;
            }
    }
    std::vector<platform::Rect> occupied;
    for (const auto& [root, existing] : controllers_)
        if (const auto& window = existing->panel(); window && !window->isMiniaturized())
            occupied.push_back(window->frame());
    const auto frame = DetachedAgentTaskWindowPlacement::frame(detachedWindowSize, source, visible.value_or(mainVisible), occupied);
    auto created = std::make_shared<DetachedAgentTaskWindowController>(rootTaskId, frame, [this](const std::string& root) {
        controllers_.erase(root);
        broadcastDetachedRoots();
    });
    controllers_[rootTaskId] = created;
    created->show();
    broadcastDetachedRoots();
}

void DetachedAgentTaskWindowManager::close(const std::string& rootTaskId)
{
    if (const auto existing = controller(rootTaskId); existing && existing->panel())
        existing->panel()->close();
}

void DetachedAgentTaskWindowManager::focusValidationRun(const std::string& rootTaskId, const std::string& requestId,
                                                        const std::string& runId)
{
    const auto existing = controller(rootTaskId);
    if (existing && existing->takesPartInValidation() && existing->webView())
        existing->webView()->sendFocusValidationRun(requestId, runId);
}

void DetachedAgentTaskWindowManager::addObserver(const std::shared_ptr<AgentTaskResultDetachedRootsObserver>& observer)
{
    observers_[observer.get()] = observer;
}

void DetachedAgentTaskWindowManager::removeObserver(const AgentTaskResultDetachedRootsObserver& observer)
{
    observers_.erase(&observer);
}

void DetachedAgentTaskWindowManager::broadcastDetachedRoots()
{
    const auto roots = rootTaskIds();
    if (const auto& widget = AgentTaskResultWidgetController::shared()) {
        widget->lastKnownDetachedRoots = roots;
        widget->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::DetachedRoots{roots}});
    }
    for (auto entry = observers_.begin(); entry != observers_.end();) {
        const auto observer = entry->second.lock();
        if (!observer) {
            entry = observers_.erase(entry);
            continue;
        }
        ++entry;
        // The widget heard it above.
        if (observer.get() != static_cast<AgentTaskResultDetachedRootsObserver*>(AgentTaskResultWidgetController::shared().get()))
            observer->updateDetachedRoots(roots);
    }
}

} // namespace nuvlo
