#include "Platform/NotificationCenter.h"

#include <utility>
#include <vector>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform {

struct NotificationCenter::State {
    std::uint64_t nextId = 1;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Observer>>> observers;
    bool destroyed = false;

    // Observers removed during delivery are not called; those added during it wait for the next
    // post. An observer may destroy the centre: the caller holds the state, and nobody after
    // that observer is called.
    void deliver(const Notification& notification)
    {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> snapshot;
        auto [first, last] = observers.equal_range(notification.name);
        for (auto it = first; it != last; ++it)
            snapshot.push_back(it->second);
        for (auto& [id, observer] : snapshot)
            if (!destroyed && contains(notification.name, id))
                (*observer)(notification);
    }

    bool contains(const std::string& name, std::uint64_t id) const
    {
        auto [first, last] = observers.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (it->second.first == id)
                return true;
        return false;
    }

    void remove(const std::string& name, std::uint64_t id)
    {
        auto [first, last] = observers.equal_range(name);
        for (auto it = first; it != last; ++it)
            if (it->second.first == id) {
                observers.erase(it);
                return;
            }
    }
};

NotificationCenter::NotificationCenter()
    : state_(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter() { state_->destroyed = true; }

runtime::Subscription NotificationCenter::addObserver(std::string name, Observer observer)
{
    const auto id = state_->nextId++;
    state_->observers.emplace(name, std::pair(id, std::make_shared<Observer>(std::move(observer))));
    std::weak_ptr<State> weak = state_;
    return runtime::Subscription([weak, name = std::move(name), id] {
        if (auto state = weak.lock())
            state->remove(name, id);
    });
}

void NotificationCenter::post(std::string name, boost::json::object userInfo, std::weak_ptr<const void> sender)
{
    Notification notification{std::move(name), std::move(userInfo), {}, std::move(sender)};
    auto& runtime = runtime::Runtime::current();
    if (runtime.isMainThread()) {
        auto state = state_; // an observer may destroy this centre
        state->deliver(notification);
        return;
    }
    std::weak_ptr<State> weak = state_;
    boost::asio::post(runtime.mainExecutor(), [weak, notification = std::move(notification)] {
        if (auto state = weak.lock())
            state->deliver(notification);
    });
}

} // namespace nuvlo::platform
