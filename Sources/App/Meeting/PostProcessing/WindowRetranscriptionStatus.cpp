#include "App/Meeting/PostProcessing/WindowRetranscriptionStatus.h"

namespace nuvlo::meeting {

std::string WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase phase, AudioSource source)
{
    const std::string label(displayName(source));
    switch (phase) {
    case WindowRetranscriptionPhase::running:
        return "Improving " + label + " transcript...";
    case WindowRetranscriptionPhase::applying:
        return "Updating " + label + " transcript...";
    case WindowRetranscriptionPhase::completed:
        return "Improved " + label + " transcript";
    case WindowRetranscriptionPhase::failed:
        break;
    }
    return "Could not improve " + label + " transcript";
}

std::string WindowRetranscriptionStatus::unreadableMessage(AudioSource source)
{
    return "Could not read improved " + std::string(displayName(source)) + " transcript";
}

} // namespace nuvlo::meeting
