#include "App/Onboarding/SetupAssistantActions.h"

#include "App/Onboarding/SetupAssistantAccountActions.h"
#include "App/Onboarding/SetupAssistantConnectionActions.h"
#include "App/Onboarding/SetupAssistantHotkeyActions.h"
#include "App/Onboarding/SetupAssistantOfferActions.h"

namespace nuvlo {

void SetupAssistantActions::install(SetupAssistantWebView& page, const SetupAssistantActionServices& services)
{
    SetupAssistantAccountActions::install(page, services);
    SetupAssistantHotkeyActions::install(page, services);
    SetupAssistantOfferActions::install(page, services);
    SetupAssistantConnectionActions::install(page, services);
}

} // namespace nuvlo
