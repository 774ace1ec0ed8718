#include "Support/StandInBackend/DefaultBehaviorSettings.h"

namespace nuvlo::testing {

std::string defaultBehaviorSettings()
{
    return R"({"start_on_startup":false,"show_notifications":true,"minimize_to_tray":true,"hold_enabled":false,)"
           R"("hold_duration":0.5,"enable_monitoring_at_startup":false,"enable_voice_listener_at_startup":false,)"
           R"("allow_mac_contacts_for_generation":false})";
}

} // namespace nuvlo::testing
