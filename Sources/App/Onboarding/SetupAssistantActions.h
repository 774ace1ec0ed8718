// Gives a setup page the actions of its account, hot-key, offer and connection steps.
#pragma once

#include "App/Onboarding/SetupAssistantActionServices.h"

namespace nuvlo {

class SetupAssistantWebView;

struct SetupAssistantActions {
    static void install(SetupAssistantWebView& page, const SetupAssistantActionServices& services);
};

} // namespace nuvlo
