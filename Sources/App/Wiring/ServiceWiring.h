// The one place where the application gives the services below it their ways to its windows:
// the hot keys, the event socket and its native commands reach the windows only through what
// is installed here.
#pragma once

#include "App/Wiring/ApplicationWindows.h"

namespace nuvlo {

class APIClient;

struct ServiceWiring {
    // Installs the application's windows, which reach the backend through `client` (their pages
    // are given its port); native
    // commands open `settingsWindow`, the shared settings window when none is given.
    static void install(APIClient& client, ApplicationWindows::SettingsWindow settingsWindow = {});
    // Takes them out again: the services behave as with no window.
    static void remove();
};

} // namespace nuvlo
