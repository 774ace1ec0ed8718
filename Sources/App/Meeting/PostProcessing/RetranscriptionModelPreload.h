// Whether a recording start asks the backend to load the re-transcription model first: only when
// the cadence will use it.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct RetranscriptionModelPreload {
    // Both flags on and a model that is not blank.
    static bool shouldPreload(bool cadenceEnabled, bool liveTranscriptionEnabled, const std::string& model);
};

} // namespace nuvlo::meeting
