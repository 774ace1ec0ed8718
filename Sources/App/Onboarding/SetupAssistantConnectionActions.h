// The setup page's connection starts: GitHub's device flow (then polled until it settles), Slack's
// OAuth and any other tool server's OAuth, each opened in the browser when the backend gives a web
// address. The device flow's poll goes on after the setup window closes.
#pragma once

#include "App/Onboarding/SetupAssistantActionServices.h"

namespace nuvlo {

class SetupAssistantWebView;

struct SetupAssistantConnectionActions {
    // "openConnectionAuth".
    static void install(SetupAssistantWebView& page, const SetupAssistantActionServices& services);
};

} // namespace nuvlo
