// The application's delegate, as far as others reach the services it sets up.
#pragma once

#include <memory>

#include "Platform/Application.h"

namespace nuvlo {

class StatusBarManager;

class AppDelegate : public platform::ApplicationDelegate {
public:
    // The installed application's delegate when it is an AppDelegate; none otherwise.
    static std::shared_ptr<AppDelegate> current();

    // Absent until the core services are set up.
    std::shared_ptr<StatusBarManager> statusBarManager;
};

} // namespace nuvlo
