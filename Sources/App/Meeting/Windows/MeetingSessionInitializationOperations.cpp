#include "App/Meeting/Windows/MeetingSessionInitializationOperations.h"

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

MeetingSessionInitializationOperations MeetingSessionInitializationOperations::live()
{
    return {runViewModelOperation<&LiveTranscriptionViewModel::loadMeetingHistory>,
            runViewModelOperation<&LiveTranscriptionViewModel::initialize>,
            runViewModelOperation<&LiveTranscriptionViewModel::loadAvailableModels>,
            runViewModelOperation<&LiveTranscriptionViewModel::loadAnalysisModels>};
}

} // namespace nuvlo::meeting
