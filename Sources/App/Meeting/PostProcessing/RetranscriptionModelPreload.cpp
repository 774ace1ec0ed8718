#include "App/Meeting/PostProcessing/RetranscriptionModelPreload.h"

#include "Support/TextChecks.h"

namespace nuvlo::meeting {

bool RetranscriptionModelPreload::shouldPreload(bool cadenceEnabled, bool liveTranscriptionEnabled, const std::string& model)
{
    return cadenceEnabled && liveTranscriptionEnabled && !isBlank(model);
}

} // namespace nuvlo::meeting
