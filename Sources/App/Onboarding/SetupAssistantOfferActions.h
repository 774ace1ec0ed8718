// The setup page's two offers: a first agent task, shown at once (in the setup task pane when it
// can) and followed until its outcome, and a writing-assistant session, answered once when it
// starts, fails, or has not started within 30 s, then observed to its end.
#pragma once

#include <chrono>

#include "App/Onboarding/SetupAssistantActionServices.h"

namespace nuvlo {

class SetupAssistantWebView;

struct SetupAssistantOfferActions {
    static constexpr auto sessionStartWatchdog = std::chrono::seconds(30);

    // "launchAgentTaskOffer", "launchAssistantSessionOffer".
    static void install(SetupAssistantWebView& page, const SetupAssistantActionServices& services);
};

} // namespace nuvlo
