// The in-process notification centre: named notifications with a JSON user-info. Observers are
// called on the main thread; a post from the main thread delivers at once, in observer order,
// and a post from any other thread is handed to the main executor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

struct Notification {
    std::string name{};
    boost::json::object userInfo{};
    // The sender's object, when it is one a JSON value can carry; null otherwise.
    boost::json::value object{};
    // The in-process sender, held weakly so that a notification in flight keeps nothing alive.
    std::weak_ptr<const void> sender{};
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Main thread only.
    [[nodiscard]] runtime::Subscription addObserver(std::string name, Observer observer);
    void post(std::string name, boost::json::object userInfo = {}, std::weak_ptr<const void> sender = {});

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace nuvlo::platform
