// The application's windows that the backend's native commands open. The application installs
// its own at launch (`Installed<NativeCommandWindows>`); until then a command opens nothing.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

class NativeCommandWindows {
public:
    virtual ~NativeCommandWindows() = default;

    // The settings window, on the tab when one is named.
    virtual void openSettings(std::optional<std::string> /*tab*/) {}
    // An existing agent task on the visible result surface.
    virtual void showTask(std::string /*taskId*/) {}
};

} // namespace nuvlo
