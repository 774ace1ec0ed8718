#include "App/Onboarding/SetupHotkeyApplyOutcome.h"

#include "App/Onboarding/SetupHotkeyPayload.h"

namespace nuvlo {

boost::json::object SetupHotkeyApplyOutcome::payload() const
{
    return {{"saved", accepted}, {"conflicts", SetupHotkeyPayload::conflicts(conflicts)}, {"rows", rows}};
}

} // namespace nuvlo
