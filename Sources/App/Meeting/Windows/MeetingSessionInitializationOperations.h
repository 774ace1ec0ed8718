// The four loading steps a new meeting session runs, one after another; each deals with its own
// failures. Injected so that tests can stand in for them.
#pragma once

#include <functional>
#include <memory>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;

struct MeetingSessionInitializationOperations {
    using Operation = std::function<boost::asio::awaitable<void>(std::shared_ptr<LiveTranscriptionViewModel>)>;

    Operation loadMeetingHistory;
    Operation initialize;
    Operation loadAvailableModels;
    Operation loadAnalysisModels;

    // Each step the view model's operation of the same name.
    static MeetingSessionInitializationOperations live();
};

// One of the view model's operations, holding the view model until it ends.
template <boost::asio::awaitable<void> (LiveTranscriptionViewModel::*Step)()>
boost::asio::awaitable<void> runViewModelOperation(std::shared_ptr<LiveTranscriptionViewModel> viewModel)
{
    auto step = ((*viewModel).*Step)();
    co_await std::move(step);
}

} // namespace nuvlo::meeting
