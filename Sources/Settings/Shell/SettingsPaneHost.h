// What a settings pane uses of the window that holds it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::platform {
class Window;
} // namespace nuvlo::platform

namespace nuvlo::runtime {
class TaskScope;
} // namespace nuvlo::runtime

namespace nuvlo {

class APIClient;

class SettingsPaneHost {
public:
    virtual APIClient& client() const = 0;
    // Runs `work` as a task of the open window; the window's close cancels it. It keeps the
    // window's controller, and with it every pane, alive until it has unwound.
    virtual void startTask(std::string name, boost::asio::awaitable<void> work) = 0;
    // Runs a change the person made, outside the window's tasks: once sent, it is put in force
    // whatever happens to the window. Its answer goes through the bridge of the page that asked,
    // which sends nothing once that page is gone.
    virtual void startChange(std::string name, boost::asio::awaitable<void> work) = 0;
    // The window's tasks, for a pane's task that must not keep the window alive or is cancelled by id.
    virtual runtime::TaskScope& tasks() = 0;
    // The settings window; none before the first build.
    virtual const std::shared_ptr<platform::Window>& window() const = 0;
    // The page said it is ready (the pane whose ready message stands for the whole page's tells
    // it): the window's navigations can reach it.
    virtual void pageReady() = 0;

protected:
    ~SettingsPaneHost() = default;
};

} // namespace nuvlo
