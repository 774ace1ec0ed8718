// The microphone's input of the current recording: a watchdog restarts an engine that stopped
// delivering and gives it up after repeated stalls; a silent input is reclaimed; a device change
// reconnects the socket and restarts the engine.
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"

#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/LiveTranscriptionValues.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneInputSession.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/SilentInputPolicy.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* microphoneUnavailableText = "Microphone unavailable. Retry microphone to continue capture.";


boost::asio::awaitable<void> livenessWatchdog(std::weak_ptr<MeetingMicrophoneInput> weak)
{
    const auto period = std::chrono::duration_cast<runtime::Duration>(
        std::chrono::duration<double>(LiveTranscriptionConstants::livenessPeriodSeconds));
    while (co_await runtime::sleepFor(period)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        self->evaluateMicrophoneLiveness();
    }
}
} // namespace

MeetingMicrophoneInput::MeetingMicrophoneInput(Parts parts) : parts_(std::move(parts)) {}

MeetingMicrophoneInput::~MeetingMicrophoneInput() = default;

void MeetingMicrophoneInput::setupAudioEngine()
{
    parts_.session.microphoneRecording().startEngine(*parts_.engines);
    startMicrophoneLivenessWatchdog();
}

std::shared_ptr<MicrophoneRecording> MeetingMicrophoneInput::makeMicrophoneRecording(
    std::shared_ptr<MicrophoneBackupWriter> backup)
{
    const auto main = runtime::Runtime::current().mainExecutor();
    MicrophoneRecording::Events events;
    events.levelChanged = [weak = weak_from_this(), main](float level) {
        boost::asio::post(main, [weak, level] {
            if (auto self = weak.lock())
                self->parts_.values.microphoneAudioLevelSubject.set(level);
        });
    };
    events.deviceChanged = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->recoverMicrophoneCaptureAfterDeviceChange();
    };
    events.sendFailed = [weak = weak_from_this(), main](const MeetingMicrophoneSocket::Socket& socket,
                                                        std::exception_ptr failure) {
        boost::asio::post(main, [weak, socket, failure] {
            auto self = weak.lock();
            if (!self)
                return;
            const auto description = runtime::describeFailure(failure, "unknown error");
            if (socket != self->parts_.session.microphoneRecording().stream().socket()) {
                DevLogger::shared().info("A superseded microphone socket failed to send: " + description, logContext);
                return;
            }
            self->parts_.socket.recoverMicrophoneWebSocket("send failed: " + description);
        });
    };
    return MicrophoneRecording::make(std::move(backup), parts_.session.recordingClock(), parts_.uptime,
                                     std::move(events));
}

void MeetingMicrophoneInput::stopMicrophoneAudioEngine()
{
    auto& recording = parts_.session.microphoneRecording();
    recording.stopEngine();
    recording.silenceReclaimAttempts = 0;
    parts_.values.isMicrophoneSilent.set(false);
    if (livenessWatchdogTask_)
        parts_.session.recorderTasks().cancel(*livenessWatchdogTask_);
    livenessWatchdogTask_.reset();
}

void MeetingMicrophoneInput::startMicrophoneLivenessWatchdog()
{
    auto& tasks = parts_.session.recorderTasks();
    if (livenessWatchdogTask_)
        tasks.cancel(*livenessWatchdogTask_);
    livenessWatchdogTask_ = tasks.spawn("microphone liveness", livenessWatchdog(weak_from_this()));
}

void MeetingMicrophoneInput::evaluateMicrophoneLiveness()
{
    auto& values = parts_.values;
    auto& recording = parts_.session.microphoneRecording();
    if (!values.isRecording.get() || !values.enableMicrophone.get() || values.isCapturePaused.get()
        || !recording.engine() || recoveryTask_ || recording.reconnectInFlight)
        return;
    if (evaluateMicrophoneSilence())
        return;
    auto& tracker = recording.livenessTracker();
    if (tracker.hasReceivedActivity())
        recording.stallRecoveryCount = 0;
    const auto stalled = tracker.secondsSinceActivity();
    if (!stalled || *stalled < LiveTranscriptionConstants::stallSeconds)
        return;
    recording.stallRecoveryCount += 1;
    if (recording.stallRecoveryCount < LiveTranscriptionConstants::stallsBeforeGivingUp) {
        recoverMicrophoneCaptureAfterDeviceChange();
        return;
    }
    stopMicrophoneAudioEngine();
    recording.stallRecoveryCount = 0;
    failMicrophone("The microphone stopped delivering audio.");
}

bool MeetingMicrophoneInput::evaluateMicrophoneSilence()
{
    auto& values = parts_.values;
    auto& recording = parts_.session.microphoneRecording();
    auto& tracker = recording.silenceTracker();
    const auto silence = tracker.silentDuration();
    if (!silence) {
        if (tracker.hasHeardSignal()) {
            recording.silenceReclaimAttempts = 0;
            values.isMicrophoneSilent.set(false);
        }
        return false;
    }
    const int attempts = recording.silenceReclaimAttempts;
    const auto& policy = parts_.silencePolicy;
    if (attempts >= policy.attemptsBeforeWarning && *silence >= policy.silenceBeforeReclaim
        && !values.isMicrophoneSilent.get())
        values.isMicrophoneSilent.set(true);
    const bool reclaim = attempts < policy.attemptsBeforeWarning ? *silence >= policy.silenceBeforeReclaim
                                                                 : *silence >= policy.silenceBeforeReclaimWhileWarning;
    if (!reclaim)
        return false;
    const bool wasSilent = values.isMicrophoneSilent.get();
    stopMicrophoneAudioEngine();
    recording.silenceReclaimAttempts = attempts + 1;
    values.isMicrophoneSilent.set(wasSilent);
    try {
        setupAudioEngine();
    } catch (const std::exception&) {
        recoverMicrophoneCaptureAfterDeviceChange();
    }
    return true;
}

void MeetingMicrophoneInput::failMicrophone(const std::string& message)
{
    auto& values = parts_.values;
    values.microphoneInputRecoveryState.set(MicrophoneInputRecoveryState::failed(message));
    values.connectionState.set(parts_.session.systemAudioCaptures() ? ConnectionState::recording
                                                                    : ConnectionState::error);
    values.statusMessage.set(microphoneUnavailableText);
}

bool MeetingMicrophoneInput::isRecovering() const
{
    return recoveryTask_ && parts_.session.recorderTasks().isRunning(*recoveryTask_);
}

void MeetingMicrophoneInput::cancelRecovery()
{
    if (recoveryTask_)
        parts_.session.recorderTasks().cancel(*recoveryTask_);
    recoveryTask_.reset();
}

void MeetingMicrophoneInput::recoverMicrophoneCaptureAfterDeviceChange()
{
    auto& values = parts_.values;
    if (!values.isRecording.get() || !values.enableMicrophone.get() || recoveryTask_)
        return;
    const auto generation = parts_.socket.cancelRecovery();
    parts_.session.cancelMicrophoneConnection();
    auto& recording = parts_.session.microphoneRecording();
    if (auto socket = recording.stream().socket())
        socket->cancel();
    recording.reconnectInFlight = true;
    values.microphoneInputRecoveryState.set({MicrophoneInputRecoveryState::Kind::reconnecting});
    values.statusMessage.set("Microphone changed. Reconnecting...");
    if (!parts_.session.systemAudioCaptures())
        values.connectionState.set(ConnectionState::connecting);
    recoveryTask_ = parts_.session.recorderTasks().spawn("microphone input recovery",
                                                          inputRecoveryTask(weak_from_this(), generation));
}

boost::asio::awaitable<void> MeetingMicrophoneInput::inputRecoveryTask(std::weak_ptr<MeetingMicrophoneInput> weak,
                                                                      std::uint64_t generation)
{
    // The cancelled socket recovery no longer acts: its generation is behind this one.
    const auto current = [&weak, generation]() -> std::shared_ptr<MeetingMicrophoneInput> {
        auto self = weak.lock();
        if (!self || self->parts_.socket.recoveryGeneration() != generation || !self->parts_.values.isRecording.get())
            return nullptr;
        return self;
    };
    std::exception_ptr failure;
    bool attempted = false;
    if (auto self = current()) {
        attempted = true;
        self->stopMicrophoneAudioEngine();
        auto& stream = self->parts_.session.microphoneRecording().stream();
        if (auto socket = stream.socket())
            socket->cancel();
        stream.setSocket(nullptr);
        auto reconnect = MeetingMicrophoneSocket::reconnectReleasing(self->parts_.socket.shared_from_this());
        self.reset();
        failure = co_await std::move(reconnect);
    }
    if (auto self = attempted ? current() : nullptr) {
        auto& values = self->parts_.values;
        if (!failure && !values.isCapturePaused.get()) {
            try {
                self->setupAudioEngine();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            self->stopMicrophoneAudioEngine();
            self->failMicrophone(runtime::describeFailure(failure, "unknown error"));
        } else {
            values.microphoneInputRecoveryState.set({});
            values.connectionState.set(ConnectionState::recording);
            values.statusMessage.set(self->parts_.session.recordingStatusMessage());
        }
    }
    auto self = weak.lock();
    if (self && self->parts_.socket.recoveryGeneration() == generation) {
        self->parts_.session.microphoneRecording().reconnectInFlight = false;
        self->recoveryTask_.reset();
    }
}

} // namespace nuvlo::meeting
