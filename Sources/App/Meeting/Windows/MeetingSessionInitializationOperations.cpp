#include "App/Meeting/Windows/MeetingSessionInitializationOperations.h"

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

namespace {

template <boost::asio::awaitable<void> (LiveTranscriptionViewModel::*Step)()>
boost::asio::awaitable<void> runLiveStep(std::shared_ptr<LiveTranscriptionViewModel> viewModel)
{
    auto step = ((*viewModel).*Step)();
    co_await std::move(step);
}

} // namespace

MeetingSessionInitializationOperations MeetingSessionInitializationOperations::live()
{
    return {runLiveStep<&LiveTranscriptionViewModel::loadMeetingHistory>,
            runLiveStep<&LiveTranscriptionViewModel::initialize>,
            runLiveStep<&LiveTranscriptionViewModel::loadAvailableModels>,
            runLiveStep<&LiveTranscriptionViewModel::loadAnalysisModels>};
}

} // namespace nuvlo::meeting
