// The application as the home pane reaches it: the setup assistant, the capabilities guide and
// the problem report. The application installs its own at launch
// (`Installed<HomeSettingsApplication>`); until then there is no application to open them.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

class HomeSettingsApplication {
public:
    virtual ~HomeSettingsApplication() = default;

    // False when there is no window to bring forward.
    virtual bool openSetupAssistant() { return false; }
    virtual bool openPowerUserGuide() { return false; }
    // The report "settings_home" sends by mail; never fails.
    virtual boost::asio::awaitable<void> reportProblem(APIClient&) { co_return; }
};

} // namespace nuvlo
