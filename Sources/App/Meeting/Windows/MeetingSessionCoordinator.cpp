#include "App/Meeting/Windows/MeetingSessionCoordinator.h"

#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo::meeting {

namespace {

constexpr platform::Size standaloneMeetingWindowSize{960, 680};

void setMeetingStandaloneVisible(bool visible)
{
    auto& presentation = MeetingPresentationCoordinator::shared();
    if (presentation.isStandaloneVisible == visible)
        return;
    presentation.isStandaloneVisible = visible;
    presentation.notifyObservers();
}

} // namespace

std::shared_ptr<MeetingSessionCoordinator> MeetingSessionCoordinator::make(ViewModelFactory makeViewModel,
                                                                          MeetingActionProposalStore::Dependencies stores)
{
    return std::shared_ptr<MeetingSessionCoordinator>(new MeetingSessionCoordinator(std::move(makeViewModel), stores));
}

std::shared_ptr<MeetingSessionCoordinator> MeetingSessionCoordinator::make()
{
    return make([] { return LiveTranscriptionViewModel::make(); });
}

MeetingSessionCoordinator::MeetingSessionCoordinator(ViewModelFactory makeViewModel,
                                                     MeetingActionProposalStore::Dependencies stores)
    : makeViewModel_(std::move(makeViewModel))
    , stores_(stores)
{
}

MeetingSessionCoordinator::~MeetingSessionCoordinator() { tasks_.close(); }

std::shared_ptr<LiveTranscriptionViewModel> MeetingSessionCoordinator::ensureSession()
{
    if (!viewModel_) {
        viewModel_ = makeViewModel_();
        viewModel_->meetingSessionCoordinator = weak_from_this();
    }
    return viewModel_;
}

MeetingAnalysisWebWindowController& MeetingSessionCoordinator::analysisWindowController()
{
    if (!analysisWindow_)
        analysisWindow_ = std::make_unique<MeetingAnalysisWebWindowController>();
    return *analysisWindow_;
}

void MeetingSessionCoordinator::showAnalysisResult(MeetingAnalysisResultDTO result)
{
    ensureSession();
    std::vector<MeetingActionProposal> proposals;
    for (const auto& row : result.suggestedActions.value_or(std::vector<MeetingActionProposalDTO>{}))
        proposals.push_back(MeetingActionProposalDTOBuilder::stored(row));
    proposalStore_ = MeetingActionProposalStore::make(std::move(proposals), result.meetingId, result.filename, stores_);
    tasks_.spawn("refresh linked proposal work",
                 // The store lives until its refresh ends, even when another result replaces it.
                 [](std::shared_ptr<MeetingActionProposalStore> store) -> boost::asio::awaitable<void> {
                     auto refresh = store->refreshLinkedWorkStatuses();
                     co_await std::move(refresh);
                 }(proposalStore_));
    shownResults_.push_back(result);
    analysisWindowController().show(std::move(result));
}

void MeetingSessionCoordinator::showWebMeeting()
{
    showStandaloneWebMeeting();
    platform::environment().application->activate(true);
}

void MeetingSessionCoordinator::showStandaloneWebMeeting()
{
    if (!standaloneWindow_ || standaloneWindow_->isClosed()) {
        standaloneWindow_ = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, standaloneMeetingWindowSize});
        standaloneWindow_->center();
        windowEvents_ = standaloneWindow_->observe([](platform::WindowEvent event) {
            if (event == platform::WindowEvent::willClose)
                setMeetingStandaloneVisible(false);
        });
    }
    standaloneWindow_->makeKeyAndOrderFront();
    setMeetingStandaloneVisible(true);
}

} // namespace nuvlo::meeting
