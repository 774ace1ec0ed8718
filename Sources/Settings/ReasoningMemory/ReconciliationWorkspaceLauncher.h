// The one opener of the skill reconciliation workspace: at most one window, whose end discards the
// backend's session in the background and tells the first opener at once. The window itself
// belongs to the application, which installs its maker at launch; until then an open does
// nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;

class ReconciliationWorkspaceLauncher {
public:
    struct Window {
        virtual ~Window() = default;
        // Brings the window to the front as the key window and activates the application.
        virtual void show() = 0;
    };
    // Makes the window, not yet shown; `completion` runs once, when the workspace ends.
    using WindowMaker = std::function<std::shared_ptr<Window>(std::function<void()> completion)>;

    static ReconciliationWorkspaceLauncher& shared();

    void install(WindowMaker makeWindow, APIClient& client);
    void uninstall();
    bool hasWindow() const { return window_ != nullptr; }
    // Shows the open window; false when there is none.
    bool bringToFront() const;
    // Opens the workspace, or brings the open one forward; then `onClose` is not kept.
    void open(std::function<void()> onClose);

private:
    void workspaceEnded(const std::function<void()>& onClose);

    WindowMaker makeWindow_;
    APIClient* client_ = nullptr;
    std::shared_ptr<Window> window_;
    std::unique_ptr<runtime::TaskScope> tasks_;
};

} // namespace nuvlo
