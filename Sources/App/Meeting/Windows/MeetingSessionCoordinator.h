// Owns the one meeting session: its view model from the first page attachment (or the first
// request that needs it) until the last page detaches, the pages attached to it, the meeting
// windows, the reservation of a detected meeting's launch and the routing of focus requests. Its
// session's analysis shows its results through it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "App/Meeting/Analysis/MeetingAnalysisDisplay.h"
#include "App/Meeting/Bridge/MeetingBridgePublisher.h"
#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "App/Meeting/Bridge/MeetingFocusRequest.h"
#include "App/Meeting/Bridge/MeetingPresentationToken.h"
#include "App/Meeting/Windows/MeetingBridgeIntent.h"
#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"
#include "App/Meeting/Windows/MeetingSessionInitializationOperations.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;
class MeetingAssistantWindowController;
class MeetingCompanionWebWindowController;
struct MeetingValidationError;

class MeetingSessionCoordinator final : public std::enable_shared_from_this<MeetingSessionCoordinator>,
                                  public MeetingAnalysisDisplay {
public:
    using ViewModelFactory = std::function<std::shared_ptr<LiveTranscriptionViewModel>()>;
    using FocusWindowRaiser = std::function<void(MeetingFocusTarget)>;

    // The session's view model comes from `makeViewModel`, once per session, and is loaded by
    // `operations` (none run when they are empty); the proposal stores, and the writing assistant
    // a companion suggestion opens, work through `stores`.
    static std::shared_ptr<MeetingSessionCoordinator> make(ViewModelFactory makeViewModel,
                                                           MeetingActionProposalStore::Dependencies stores = {},
                                                           MeetingSessionInitializationOperations operations = {});
    // The program's session over `client` (the shared one when none is given), loaded by the
    // view model's own operations.
    static std::shared_ptr<MeetingSessionCoordinator> make(APIClient* client);
    ~MeetingSessionCoordinator();

    // The session's view model, made with its loading task when there is none.
    std::shared_ptr<LiveTranscriptionViewModel> ensureSession();
    // None until a session exists.
    const std::shared_ptr<LiveTranscriptionViewModel>& viewModel() const { return viewModel_; }

    // None between sessions.
    const std::shared_ptr<MeetingBridgePublisher>& bridgePublisher() const { return bridgePublisher_; }

    // A page joins the session (made when there is none); it asks for its snapshot when ready.
    MeetingPresentationToken attachWebPresentation(MeetingBridgePublisher::EventSink sink,
                                                   MeetingBridgePublisher::MeterSink meterSink);
    // The last page to leave ends the session and releases its resources.
    void detachPresentation(const MeetingPresentationToken& token);
    const std::set<MeetingPresentationToken>& presentations() const { return presentations_; }

    // A detected meeting's launch is reserved or a recording is under way. Creates nothing.
    bool shouldSuppressDetectedMeetingPrompt() const;
    // False while either holds; otherwise reserves the launch. Creates nothing.
    bool reserveDetectedMeetingLaunch();
    bool isDetectedMeetingLaunchPending() const { return detectedMeetingLaunchPending_; }

    // Shows the meeting and arms the recording to start once the detected application plays.
    void showAndStart(const DetectedMeetingInfo& info);
    // Told of a detected meeting whose start was refused (a cancel or another start under way),
    // so the meeting is offered again rather than lost.
    std::function<void(const DetectedMeetingInfo&)> onDetectedLaunchRefused;
    // Shows the meeting and records at once for a calendar meeting with no application to arm.
    void showWithCalendarContext(const DetectedMeetingInfo& info);

    MeetingAnalysisWebWindowController& analysisWindowController();
    // Makes one proposal store for the result's suggested actions, refreshes their linked work in
    // a task of its own and opens or updates the analysis window.
    void showAnalysisResult(MeetingAnalysisResultDTO result);
    // The session's analysis shows its results here.
    void showLoadingAnalysis() override;
    void showAnalysis(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                      const std::vector<TranscriptionLine>& transcript,
                      const std::optional<std::string>& listedStartTime) override;

    // The standalone window, or the board's window when the board shows the meeting.
    void showWebMeeting();
    // Makes the standalone window (again once closed) and shows it; it counts as visible until it closes.
    void showStandaloneWebMeeting();
    // None while the standalone window is not open.
    const std::shared_ptr<MeetingAssistantWindowController>& webWindowController() const { return webWindowController_; }
    std::shared_ptr<platform::Window> standaloneWindow() const;

    // What the user did on a page. Nothing happens without a session; a refused intent changes
    // nothing and tells every page why.
    void handleWebIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    // To every attached page; nowhere between sessions.
    void publishValidationError(std::string_view code, std::string_view message);

    // Raises the window that shows the target, then tells every page.
    void deliverFocusRequest(const MeetingFocusRequest& request);
    // Replaceable; by default shows the meeting for the transcript, the companion window for a
    // companion item.
    FocusWindowRaiser& focusWindowRaiser();

    // Made on first use and let go when its window closes; every page learns whether it is open.
    MeetingCompanionWebWindowController& companionWindowController();
    // Its page has reported ready and its window has not closed since.
    bool isCompanionWindowOpen() const { return isCompanionWindowOpen_; }

    // Every result handed over, in order; the store of the last one.
    const std::vector<MeetingAnalysisResultDTO>& shownResults() const { return shownResults_; }
    const std::shared_ptr<MeetingActionProposalStore>& proposalStore() const { return proposalStore_; }

private:
    MeetingSessionCoordinator(ViewModelFactory makeViewModel, MeetingActionProposalStore::Dependencies stores,
                              MeetingSessionInitializationOperations operations);

    void handleRecordingIntent(MeetingBridgeIntent intent, const std::shared_ptr<LiveTranscriptionViewModel>& model);
    void handleLiveTranscriptionIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void handleProposalIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void handleCompanionIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void handleHistoryIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void handleMetadataIntent(const boost::json::object& payload);
    void handleAudioSourceIntent(const boost::json::object& payload);
    void handlePostProcessingIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void handleAutomationIntent(const boost::json::object& payload);
    void handleAnalysisConfigurationIntent(const boost::json::object& payload);
    void handleAnalysisIntent(MeetingBridgeIntent intent, const boost::json::object& payload);
    void refuse(const MeetingValidationError& error);
    // Runs `task` on the main thread to its end, neither stored nor awaited.
    void startDetached(boost::asio::awaitable<void> task);

    void followLaunchReservation();
    void setCompanionWindowOpen(bool open);
    void startSessionInitialization();
    void endSession();

    ViewModelFactory makeViewModel_;
    MeetingActionProposalStore::Dependencies stores_;
    MeetingSessionInitializationOperations initializationOperations_;
    std::shared_ptr<LiveTranscriptionViewModel> viewModel_;
    std::set<MeetingPresentationToken> presentations_;
    std::shared_ptr<MeetingBridgePublisher> bridgePublisher_;
    bool isCompanionWindowOpen_ = false;
    std::shared_ptr<MeetingCompanionWebWindowController> companionWindow_;
    // Set when the session ends; the loading task looks at it between its steps.
    std::shared_ptr<bool> initializationCancelled_;
    bool detectedMeetingLaunchPending_ = false;
    runtime::Subscription detectedMeetingRecordingCancellable_;
    runtime::Subscription detectedMeetingStartEnded_;
    runtime::Subscription detectedMeetingStartRefused_;
    // The detected meeting being launched, until its recording runs or its start is refused.
    std::optional<DetectedMeetingInfo> launchingMeeting_;
    std::shared_ptr<MeetingAnalysisWebWindowController> analysisWindow_;
    std::shared_ptr<MeetingActionProposalStore> proposalStore_;
    std::vector<MeetingAnalysisResultDTO> shownResults_;
    std::shared_ptr<MeetingAssistantWindowController> webWindowController_;
    std::optional<FocusWindowRaiser> focusWindowRaiser_;
    runtime::TaskScope tasks_{"MeetingSessionCoordinator"};
};

} // namespace nuvlo::meeting
