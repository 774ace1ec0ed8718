// What opening and starting meetings ask of transcript improvement, as far as it is built here:
// no deferred improvement starts and there is no post-processing display to clear.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

boost::asio::awaitable<bool> LiveTranscriptionViewModel::attemptDeferredTailRetranscription(std::string, AudioSource,
                                                                                            double)
{
    co_return false;
}

void LiveTranscriptionViewModel::clearInactivePostProcessingDisplay(std::optional<std::string>) {}

void LiveTranscriptionViewModel::resetPostProcessingDisplayForNewMeeting()
{
    postProcessingStartedAutomatically.set(false);
}

} // namespace nuvlo::meeting
