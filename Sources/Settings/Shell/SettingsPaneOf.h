// The base of a concrete settings pane: its host, the client, its tasks and callbacks that run only
// while the pane lives. A pane is made by std::make_shared (the callbacks hold it weakly).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPane.h"
#include "Settings/Shell/SettingsPaneHost.h"

namespace nuvlo {

template <class Pane>
class SettingsPaneOf : public SettingsPane, public std::enable_shared_from_this<Pane> {
protected:
    explicit SettingsPaneOf(SettingsPaneHost& host)
        : host_(host)
        , client_(host.client())
        , tasks_(host.tasks())
    {
    }

    // `action(pane, args…)` while the pane still lives; for closures on bridges.
    template <class Action>
    auto weakly(Action action)
    {
        return [weak = this->weak_from_this(), action = std::move(action)](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    }

    // Takes the bridge's handler off the web view and lets the bridge go; nothing without one.
    template <class Bridge>
    static void detachBridge(std::shared_ptr<Bridge>& bridge)
    {
        if (bridge)
            bridge->unregisterHandler();
        bridge.reset();
    }

    // The settings window, for the pane's sheets; none before the first build.
    const std::shared_ptr<platform::Window>& window() const { return host_.window(); }

    void startTask(std::string name, boost::asio::awaitable<void> work) { host_.startTask(std::move(name), std::move(work)); }
    // The pane stays until the change has unwound.
    void startChange(std::string name, boost::asio::awaitable<void> work)
    {
        host_.startChange(std::move(name), holding(this->shared_from_this(), std::move(work)));
    }

    SettingsPaneHost& host_;
    APIClient& client_;
    runtime::TaskScope& tasks_;

private:
    static boost::asio::awaitable<void> holding(std::shared_ptr<Pane>, boost::asio::awaitable<void> work)
    {
        co_await std::move(work);
    }
};

} // namespace nuvlo
