#include "App/Meeting/Windows/MeetingSessionCoordinator.h"

#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingAnalysisResultDTOBuilder.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingAssistantWindowController.h"
#include "App/Meeting/Windows/MeetingCompanionWebWindowController.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::meeting {

namespace {

// The steps strictly one after another; a session ended meanwhile releases the view model's
// resources at the next check. There is no check before the last step.
boost::asio::awaitable<void> initializeSession(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                               MeetingSessionInitializationOperations operations,
                                               std::shared_ptr<bool> cancelled)
{
    auto viewModel = weak.lock();
    if (!viewModel)
        co_return;
    const auto run = [&](const MeetingSessionInitializationOperations::Operation& step) -> boost::asio::awaitable<void> {
        if (step) {
            auto running = step(viewModel);
            co_await std::move(running);
        }
    };
    auto history = run(operations.loadMeetingHistory);
    co_await std::move(history);
    if (*cancelled) {
        viewModel->cleanupAllResources();
        co_return;
    }
    auto initialize = run(operations.initialize);
    co_await std::move(initialize);
    if (*cancelled) {
        viewModel->cleanupAllResources();
        co_return;
    }
    auto models = run(operations.loadAvailableModels);
    co_await std::move(models);
    auto analysisModels = run(operations.loadAnalysisModels);
    co_await std::move(analysisModels);
    if (*cancelled)
        viewModel->cleanupAllResources();
}

// The detected meeting's launch: its calendar title and attendees, both sources.
MeetingLaunch launchOf(const DetectedMeetingInfo& info, std::string statusMessage, AutoEndBinding binding)
{
    return {info.calendarTitle, info.calendarAttendees, true, std::move(statusMessage), std::move(binding)};
}

} // namespace

std::shared_ptr<MeetingSessionCoordinator> MeetingSessionCoordinator::make(ViewModelFactory makeViewModel,
                                                                          MeetingActionProposalStore::Dependencies stores,
                                                                          MeetingSessionInitializationOperations operations)
{
    return std::shared_ptr<MeetingSessionCoordinator>(
        new MeetingSessionCoordinator(std::move(makeViewModel), stores, std::move(operations)));
}

std::shared_ptr<MeetingSessionCoordinator> MeetingSessionCoordinator::make(APIClient* client)
{
    LiveTranscriptionViewModel::Dependencies recorder;
    recorder.client = client;
    MeetingActionProposalStore::Dependencies stores;
    stores.client = client;
    return make([recorder] { return LiveTranscriptionViewModel::make(recorder); }, stores,
                MeetingSessionInitializationOperations::live());
}

MeetingSessionCoordinator::MeetingSessionCoordinator(ViewModelFactory makeViewModel,
                                                     MeetingActionProposalStore::Dependencies stores,
                                                     MeetingSessionInitializationOperations operations)
    : makeViewModel_(std::move(makeViewModel))
    , stores_(stores)
    , initializationOperations_(std::move(operations))
{
}

MeetingSessionCoordinator::~MeetingSessionCoordinator() { tasks_.close(); }

std::shared_ptr<LiveTranscriptionViewModel> MeetingSessionCoordinator::ensureSession()
{
    if (viewModel_)
        return viewModel_;
    viewModel_ = makeViewModel_();
    viewModel_->analysisDisplay = weak_from_this();
    bridgePublisher_ = MeetingBridgePublisher::make(viewModel_);
    bridgePublisher_->setCompanionWindowOpen(isCompanionWindowOpen_);
    followLaunchReservation();
    startSessionInitialization();
    return viewModel_;
}

void MeetingSessionCoordinator::followLaunchReservation()
{
    const auto weak = weak_from_this();
    detectedMeetingRecordingCancellable_ = viewModel_->isRecording.subscribe([weak](bool recording) {
        if (auto self = weak.lock(); self && recording) {
            self->detectedMeetingLaunchPending_ = false;
            self->launchingMeeting_.reset();
        }
    });
    // A start that fails, or an armed start given up, would otherwise suppress every later prompt.
    detectedMeetingStartEnded_ = viewModel_->startEndedWithoutRecording.subscribe([weak] {
        if (auto self = weak.lock())
            self->detectedMeetingLaunchPending_ = false;
    });
    detectedMeetingStartRefused_ = viewModel_->detectedStartRefused.subscribe([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->detectedMeetingLaunchPending_ = false;
        auto meeting = std::exchange(self->launchingMeeting_, std::nullopt);
        if (meeting && self->onDetectedLaunchRefused)
            self->onDetectedLaunchRefused(*meeting);
    });
}

void MeetingSessionCoordinator::startSessionInitialization()
{
    initializationCancelled_ = std::make_shared<bool>(false);
    tasks_.spawn("meeting session initialization",
                 initializeSession(viewModel_, initializationOperations_, initializationCancelled_));
}

MeetingPresentationToken MeetingSessionCoordinator::attachWebPresentation(MeetingBridgePublisher::EventSink sink,
                                                                         MeetingBridgePublisher::MeterSink meterSink)
{
    ensureSession();
    MeetingPresentationToken token;
    presentations_.insert(token);
    bridgePublisher_->attach(token, std::move(sink), std::move(meterSink));
    return token;
}

void MeetingSessionCoordinator::detachPresentation(const MeetingPresentationToken& token)
{
    presentations_.erase(token);
    if (bridgePublisher_)
        bridgePublisher_->detach(token);
    if (presentations_.empty())
        endSession();
}

void MeetingSessionCoordinator::endSession()
{
    if (initializationCancelled_)
        *initializationCancelled_ = true;
    initializationCancelled_.reset();
    if (auto viewModel = std::exchange(viewModel_, nullptr))
        viewModel->cleanupAllResources();
    bridgePublisher_.reset();
    detectedMeetingRecordingCancellable_ = {};
    detectedMeetingStartEnded_ = {};
    detectedMeetingStartRefused_ = {};
    launchingMeeting_.reset();
    detectedMeetingLaunchPending_ = false;
}

bool MeetingSessionCoordinator::shouldSuppressDetectedMeetingPrompt() const
{
    return detectedMeetingLaunchPending_ || (viewModel_ && viewModel_->isRecordingUnderWay());
}

bool MeetingSessionCoordinator::reserveDetectedMeetingLaunch()
{
    if (shouldSuppressDetectedMeetingPrompt())
        return false;
    detectedMeetingLaunchPending_ = true;
    return true;
}

void MeetingSessionCoordinator::showAndStart(const DetectedMeetingInfo& info)
{
    showWebMeeting();
    const auto viewModel = ensureSession();
    // Tapping another application's audio needs macOS 14.
    if (platform::environment().processInfo->operatingSystemVersion().majorVersion < 14)
        return;
    launchingMeeting_ = info;
    viewModel->armAutoStart(launchOf(info, "Preparing to record detected meeting…",
                                     {info.bundleID.empty() ? std::nullopt : std::optional(info.bundleID), false}));
}

void MeetingSessionCoordinator::showWithCalendarContext(const DetectedMeetingInfo& info)
{
    showWebMeeting();
    const auto viewModel = ensureSession();
    launchingMeeting_ = info;
    // The meeting application is not known yet: the first one reported becomes the recording's end.
    viewModel->launchCalendarMeeting(launchOf(
        info, "Recording microphone and system audio. Join the call; remote audio will be captured once it starts playing.",
        {std::nullopt, true}));
}

MeetingAnalysisWebWindowController& MeetingSessionCoordinator::analysisWindowController()
{
    if (!analysisWindow_) {
        analysisWindow_ = std::make_shared<MeetingAnalysisWebWindowController>(shared_from_this());
        analysisWindow_->onClosed = [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->analysisWindow_.reset();
        };
    }
    return *analysisWindow_;
}

void MeetingSessionCoordinator::showAnalysisResult(MeetingAnalysisResultDTO result)
{
    ensureSession();
    std::vector<MeetingActionProposal> proposals;
    for (const auto& row : result.suggestedActions.value_or(std::vector<MeetingActionProposalDTO>{}))
        proposals.push_back(MeetingActionProposalDTOBuilder::stored(row));
    proposalStore_ = MeetingActionProposalStore::make(std::move(proposals), result.meetingId, result.filename, stores_);
    if (bridgePublisher_)
        bridgePublisher_->publishAnalysisResult(result, proposalStore_);
    tasks_.spawn("refresh linked proposal work",
                 // The store lives until its refresh ends, even when another result replaces it.
                 [](std::shared_ptr<MeetingActionProposalStore> store) -> boost::asio::awaitable<void> {
                     auto refresh = store->refreshLinkedWorkStatuses();
                     co_await std::move(refresh);
                 }(proposalStore_));
    shownResults_.push_back(result);
    analysisWindowController().show(std::move(result));
}

void MeetingSessionCoordinator::showLoadingAnalysis()
{
    ensureSession();
    analysisWindowController().show(std::nullopt);
}

void MeetingSessionCoordinator::showAnalysis(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                                             const std::vector<TranscriptionLine>& transcript,
                                             const std::optional<std::string>& listedStartTime)
{
    auto dto = MeetingAnalysisResultDTOBuilder::build(result, std::move(filename), TranscriptLineDTOBuilder::build(transcript));
    if (!dto.meetingFormattedDate || dto.meetingFormattedDate->empty())
        dto.meetingFormattedDate = MeetingAnalysisResultDTOBuilder::formattedMeetingDate(
            listedStartTime, DateDisplayPreferenceStore::shared().style().get());
    showAnalysisResult(std::move(dto));
}

void MeetingSessionCoordinator::showWebMeeting()
{
    const auto& presentation = MeetingPresentationCoordinator::shared();
    if (presentation.isStandaloneVisible() || !presentation.isBoardVisible()) {
        showStandaloneWebMeeting();
        return;
    }
    const auto host = presentation.activeEmbeddedHost.lock();
    const auto window = host ? host->clippingContainer()->window() : nullptr;
    if (!window)
        return;
    platform::environment().application->activate(true);
    if (window->isMiniaturized())
        window->deminiaturize();
    window->makeKeyAndOrderFront();
}

void MeetingSessionCoordinator::showStandaloneWebMeeting()
{
    if (!webWindowController_) {
        webWindowController_ = MeetingAssistantWindowController::make(shared_from_this());
        webWindowController_->onClosed = [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->webWindowController_.reset();
        };
    }
    webWindowController_->show();
}

std::shared_ptr<platform::Window> MeetingSessionCoordinator::standaloneWindow() const
{
    return webWindowController_ ? webWindowController_->panel() : nullptr;
}

void MeetingSessionCoordinator::deliverFocusRequest(const MeetingFocusRequest& request)
{
    focusWindowRaiser()(request.target);
    if (bridgePublisher_)
        bridgePublisher_->publishFocusRequest(request, runtime::Runtime::current().clock().wallNow());
}

void MeetingSessionCoordinator::publishValidationError(std::string_view code, std::string_view message)
{
    if (bridgePublisher_)
        bridgePublisher_->publishValidationError(std::string(code), std::string(message));
}

MeetingSessionCoordinator::FocusWindowRaiser& MeetingSessionCoordinator::focusWindowRaiser()
{
    if (!focusWindowRaiser_)
        focusWindowRaiser_ = [weak = weak_from_this()](MeetingFocusTarget target) {
            auto self = weak.lock();
            if (!self)
                return;
            if (target == MeetingFocusTarget::transcript)
                self->showWebMeeting();
            else {
                self->ensureSession();
                self->companionWindowController().show();
            }
        };
    return *focusWindowRaiser_;
}

MeetingCompanionWebWindowController& MeetingSessionCoordinator::companionWindowController()
{
    if (companionWindow_)
        return *companionWindow_;
    companionWindow_ = MeetingCompanionWebWindowController::make(shared_from_this());
    const auto weak = weak_from_this();
    companionWindow_->onReady = [weak] {
        if (auto self = weak.lock())
            self->setCompanionWindowOpen(true);
    };
    companionWindow_->onClosed = [weak] {
        if (auto self = weak.lock()) {
            self->companionWindow_.reset();
            self->setCompanionWindowOpen(false);
        }
    };
    return *companionWindow_;
}

void MeetingSessionCoordinator::setCompanionWindowOpen(bool open)
{
    isCompanionWindowOpen_ = open;
    // Only a change reaches the pages.
    if (bridgePublisher_)
        bridgePublisher_->setCompanionWindowOpen(open);
}

} // namespace nuvlo::meeting
