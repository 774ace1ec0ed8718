#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/RecorderComponentSessions.h"
#include "App/Meeting/Recorder/SystemAudioState.h"

#include "App/Meeting/History/MeetingHistory.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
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
    model->microphoneRecording_ = model->microphoneInput_->makeMicrophoneRecording(nullptr);
    model->systemAudio_->renewRecording();
    if (MeetingSystemAudio::systemAudioDecisionsApply()) {
        model->systemAudio_->setSystemAudioState(SystemAudioState::make());
        model->isSystemAudioAvailable.set(true);
    }
    return model;
}

std::shared_ptr<LiveTranscriptionViewModel> LiveTranscriptionViewModel::make() { return make(Dependencies{}); }

LiveTranscriptionViewModel::LiveTranscriptionViewModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , recordingClock_(std::make_unique<RecordingClock>(dependencies_.uptime))
{
    if (!dependencies_.audioEngines)
        dependencies_.audioEngines = platform::environment().audioEngines;
    shownMeeting_.begin();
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
    systemAudio_->releaseRecording();
    if (microphoneRecording_)
        microphoneRecording_->removeTap();
}

void LiveTranscriptionViewModel::setIsRecording(bool recording)
{
    systemAudioSender().updateGate([recording](auto& gate) { gate.isRecording = recording; });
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
    systemAudioSender().updateGate([paused](auto& gate) { gate.isCapturePaused = paused; });
    isCapturePaused.set(paused);
}

APIClient& LiveTranscriptionViewModel::client() const
{
    return dependencies_.client ? *dependencies_.client : APIClient::shared();
}

LiveTranscriptionViewModel::Socket LiveTranscriptionViewModel::microphoneWebSocketTask() const
{
    return microphoneRecording_->stream().socket();
}

bool LiveTranscriptionViewModel::microphoneStreamTimingReady() const { return microphoneRecording_->stream().timingReady(); }

void LiveTranscriptionViewModel::setMicrophoneSocket(Socket socket)
{
    microphoneRecording_->stream().setSocket(std::move(socket));
}

void LiveTranscriptionViewModel::setMicrophoneStreamTimingReady(bool ready)
{
    microphoneRecording_->stream().setTimingReady(ready);
}

std::shared_ptr<platform::audio::AudioEngine> LiveTranscriptionViewModel::audioEngine() const
{
    return microphoneRecording_->engine();
}

audio::CaptureLivenessTracker& LiveTranscriptionViewModel::microphoneLivenessTracker()
{
    return microphoneRecording_->livenessTracker();
}

audio::SilentInputTracker& LiveTranscriptionViewModel::microphoneSilenceTracker()
{
    return microphoneRecording_->silenceTracker();
}

OutboundAudioRetention& LiveTranscriptionViewModel::microphoneAudioRetention()
{
    return microphoneRecording_->stream().retention();
}

} // namespace nuvlo::meeting
