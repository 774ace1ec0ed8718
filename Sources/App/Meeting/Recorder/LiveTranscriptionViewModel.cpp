#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

#include "App/Meeting/History/MeetingHistory.h"
#include "Platform/Audio/AudioEngine.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo::meeting {

std::string LiveTranscriptionViewModel::defaultMeetingName()
{
    static const SharedDateFormatter formatter(
        [](const icu::Locale& locale) { return SharedDateFormatters::patternFormatter("yyyy-MM-dd HH:mm", locale); }, true,
        SharedDateFormatter::Zone::current);
    const auto now = runtime::Runtime::current().clock().wallNow().time_since_epoch();
    return "Meeting " + formatter.format(static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

std::shared_ptr<LiveTranscriptionViewModel> LiveTranscriptionViewModel::make(Dependencies dependencies)
{
    auto model = std::shared_ptr<LiveTranscriptionViewModel>(new LiveTranscriptionViewModel(std::move(dependencies)));
    model->microphoneStream_ = model->makeMicrophoneStream(nullptr);
    model->makeSystemAudioSender();
    if (systemAudioDecisionsApply()) {
        model->setSystemAudioState(SystemAudioState::make());
        model->isSystemAudioAvailable.set(true);
    }
    return model;
}

std::shared_ptr<LiveTranscriptionViewModel> LiveTranscriptionViewModel::make() { return make(Dependencies{}); }

LiveTranscriptionViewModel::LiveTranscriptionViewModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , recordingClock_(std::make_unique<RecordingClock>(dependencies_.uptime))
    , microphoneSilenceTracker_(std::make_unique<audio::SilentInputTracker>(dependencies_.uptime))
    , microphoneLivenessTracker_(std::make_unique<audio::CaptureLivenessTracker>(dependencies_.uptime))
{
    if (!dependencies_.audioEngines)
        dependencies_.audioEngines = platform::environment().audioEngines;
    makeComponents();
    meetingName.set(defaultMeetingName());
    isSidebarCollapsed.set(MeetingHistory::storedSidebarCollapsed());
    feedChangeSignal();
}

LiveTranscriptionViewModel::~LiveTranscriptionViewModel()
{
    tasks_.close();
    if (auto socket = microphoneWebSocketTask())
        socket->cancel();
    if (systemAudioWebSocketTask_)
        systemAudioWebSocketTask_->cancel();
    if (systemAudioSender_)
        systemAudioSender_->updateGate([](auto& gate) { gate = {}; });
    if (audioEngine_)
        audioEngine_->removeTap();
}

void LiveTranscriptionViewModel::setIsRecording(bool recording)
{
    systemAudioSender_->updateGate([recording](auto& gate) { gate.isRecording = recording; });
    const bool changed = isRecording.get() != recording;
    isRecording.set(recording);
    if (changed) {
        recordingStateDidChangeForAudioRetention(recording);
        platform::environment().notifications->post(recordingStateDidChangeNotification, {{"isRecording", recording}},
                                                    weak_from_this());
    }
    if (!recording) {
        autoEndCountdown.set(std::nullopt);
        isAutoEndDismissed = false;
        isAwaitingAutoEndSource = false;
        autoStartedBundleID.reset();
    }
}

void LiveTranscriptionViewModel::setIsCapturePaused(bool paused)
{
    systemAudioSender_->updateGate([paused](auto& gate) { gate.isCapturePaused = paused; });
    isCapturePaused.set(paused);
}

bool LiveTranscriptionViewModel::isSystemAudioCaptureActive() const
{
    return systemAudioState_ && (systemAudioState_->processTapRecorder || systemAudioState_->globalOutputRecorder);
}

bool LiveTranscriptionViewModel::systemAudioDecisionsApply()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 0, 0};
}

bool LiveTranscriptionViewModel::systemSupportsTaps()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 2, 0};
}

APIClient& LiveTranscriptionViewModel::client() const
{
    return dependencies_.client ? *dependencies_.client : APIClient::shared();
}

LiveTranscriptionViewModel::Socket LiveTranscriptionViewModel::microphoneWebSocketTask() const
{
    return microphoneStream_->socket();
}

bool LiveTranscriptionViewModel::microphoneStreamTimingReady() const { return microphoneStream_->timingReady(); }

void LiveTranscriptionViewModel::setMicrophoneSocket(Socket socket) { microphoneStream_->setSocket(std::move(socket)); }

void LiveTranscriptionViewModel::setMicrophoneStreamTimingReady(bool ready) { microphoneStream_->setTimingReady(ready); }

bool LiveTranscriptionViewModel::hasMicrophoneRecoveryTask() const
{
    return microphoneWebSocketRecoveryTask_ && tasks_.isRunning(*microphoneWebSocketRecoveryTask_);
}

} // namespace nuvlo::meeting
