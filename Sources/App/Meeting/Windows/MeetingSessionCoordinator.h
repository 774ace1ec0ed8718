// Owns one meeting session: its view model, its analysis window, the proposal store of the
// analysis result shown, and the standalone meeting window shared by every copy of the meeting
// interface. The meeting windows complete it with the bridge and the pages. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;

class MeetingSessionCoordinator : public std::enable_shared_from_this<MeetingSessionCoordinator> {
public:
    using ViewModelFactory = std::function<std::shared_ptr<LiveTranscriptionViewModel>()>;

    // The session's view model comes from `makeViewModel`, once; the proposal stores work through
    // `stores`.
    static std::shared_ptr<MeetingSessionCoordinator> make(ViewModelFactory makeViewModel,
                                                           MeetingActionProposalStore::Dependencies stores = {});
    // The program's session, over the shared client.
    static std::shared_ptr<MeetingSessionCoordinator> make();
    ~MeetingSessionCoordinator();

    // The session's view model, made on the first call and told of its coordinator.
    std::shared_ptr<LiveTranscriptionViewModel> ensureSession();
    // None until a session exists.
    const std::shared_ptr<LiveTranscriptionViewModel>& viewModel() const { return viewModel_; }
    MeetingAnalysisWebWindowController& analysisWindowController();
    // Makes one proposal store for the result's suggested actions, refreshes their linked work in
    // a task of its own and opens or updates the analysis window.
    void showAnalysisResult(MeetingAnalysisResultDTO result);

    // The standalone window, then the application to the front.
    void showWebMeeting();
    // Makes the standalone window (again once closed) and shows it; it counts as visible until it closes.
    void showStandaloneWebMeeting();
    const std::shared_ptr<platform::Window>& standaloneWindow() const { return standaloneWindow_; }

    // Every result handed over, in order; the store of the last one.
    const std::vector<MeetingAnalysisResultDTO>& shownResults() const { return shownResults_; }
    const std::shared_ptr<MeetingActionProposalStore>& proposalStore() const { return proposalStore_; }

private:
    MeetingSessionCoordinator(ViewModelFactory makeViewModel, MeetingActionProposalStore::Dependencies stores);

    ViewModelFactory makeViewModel_;
    MeetingActionProposalStore::Dependencies stores_;
    std::shared_ptr<LiveTranscriptionViewModel> viewModel_;
    std::unique_ptr<MeetingAnalysisWebWindowController> analysisWindow_;
    std::shared_ptr<MeetingActionProposalStore> proposalStore_;
    std::vector<MeetingAnalysisResultDTO> shownResults_;
    std::shared_ptr<platform::Window> standaloneWindow_;
    runtime::Subscription windowEvents_;
    runtime::TaskScope tasks_{"MeetingSessionCoordinator"};
};

} // namespace nuvlo::meeting
