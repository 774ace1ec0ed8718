#include "App/VoiceMode/VoiceModeCoordinator.h"

namespace nuvlo {

VoiceModeCoordinator& VoiceModeCoordinator::shared()
{
    static VoiceModeCoordinator coordinator;
    return coordinator;
}

} // namespace nuvlo
