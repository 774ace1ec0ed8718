#include "App/Conversation/DetachedConversationThreadWindowManager.h"

#include <algorithm>

#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"

namespace nuvlo {

namespace {

constexpr platform::Size threadWindowSize{600, 440};
constexpr double threadWindowOffset = 28;

platform::Rect threadWindowFrame(const std::shared_ptr<platform::Window>& originatingWindow)
{
    const auto onScreen = originatingWindow ? originatingWindow->screen() : std::nullopt;
    platform::Rect visible{{0, 0}, {1440, 900}};
    if (onScreen)
        visible = onScreen->visibleFrame;
    else if (const auto main = platform::environment().windows->mainScreen())
        visible = main->visibleFrame;
    const platform::Rect reference =
        originatingWindow ? originatingWindow->frame()
                          : platform::Rect{{visible.midX() - threadWindowSize.width / 2, visible.midY() - threadWindowSize.height / 2},
                                           threadWindowSize};
    const double x = std::min(visible.maxX() - threadWindowSize.width, std::max(visible.minX(), reference.minX() + threadWindowOffset));
    const double y = std::min(visible.maxY() - threadWindowSize.height, std::max(visible.minY(), reference.minY() - threadWindowOffset));
    return {{x, y}, threadWindowSize};
}

} // namespace

DetachedConversationThreadWindowManager& DetachedConversationThreadWindowManager::shared()
{
    static auto* const manager = new DetachedConversationThreadWindowManager();
    return *manager;
}

void DetachedConversationThreadWindowManager::open(const std::string& conversationId,
                                                   const std::shared_ptr<platform::Window>& originatingWindow)
{
    if (conversationId.empty())
        return;
    if (const auto existing = controller(conversationId)) {
        existing->bringToFront();
        notifyDetachedConversationsChanged();
        return;
    }
    auto created = std::make_shared<DetachedConversationThreadWindowController>(
        conversationId, threadWindowFrame(originatingWindow), [this](const std::string& dismissed) {
            controllers_.erase(dismissed);
            notifyDetachedConversationsChanged();
        });
    controllers_[conversationId] = created;
    created->show();
    notifyDetachedConversationsChanged();
}

std::shared_ptr<DetachedConversationThreadWindowController>
DetachedConversationThreadWindowManager::controller(const std::string& conversationId) const
{
    const auto found = controllers_.find(conversationId);
    return found == controllers_.end() ? nullptr : found->second;
}

void DetachedConversationThreadWindowManager::addObserver(const std::shared_ptr<ConversationDetachedThreadsObserver>& observer)
{
    observers_[observer.get()] = observer;
}

void DetachedConversationThreadWindowManager::removeObserver(const ConversationDetachedThreadsObserver& observer)
{
    observers_.erase(&observer);
}

std::vector<std::string> DetachedConversationThreadWindowManager::openConversationIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, controller] : controllers_)
        ids.push_back(id);
    return ids;
}

void DetachedConversationThreadWindowManager::notifyDetachedConversationsChanged()
{
    const auto ids = openConversationIds();
    for (auto entry = observers_.begin(); entry != observers_.end();) {
        if (auto observer = entry->second.lock()) {
            observer->updateDetachedConversations(ids);
            ++entry;
        } else {
            entry = observers_.erase(entry);
        }
    }
}

} // namespace nuvlo
