// The microphone permission every start checks first, and what an engine configuration change
// does to a recording: an established one ends, a start-up waiting for its first buffer is
// rescued with a new tap and a restarted engine.
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioEngineOperationQueue.h"
#include "Services/AudioProcessing/MicrophoneAccessRequest.h"

namespace nuvlo {

using namespace platform::audio;
using audio::AudioCaptureError;

boost::asio::awaitable<void> AudioCaptureService::checkPermissionsAndSetup()
{
    co_await checkPermissions(weak_from_this());
}

boost::asio::awaitable<void> AudioCaptureService::checkPermissions(Weak weak)
{
    auto self = weak.lock();
    if (!self)
        throw boost::system::system_error(boost::asio::error::operation_aborted);
    if (self->validationSyntheticAudioSource_) {
        self->permissionGranted.set(true);
        co_return;
    }
    if (self->permissionGranted.get())
        co_return;
    auto permission = platform::environment().microphonePermission;
    switch (permission->status()) {
    case MicrophoneAuthorization::authorized:
        self->permissionGranted.set(true);
        co_return;
    case MicrophoneAuthorization::notDetermined:
        break;
    default:
        throw AudioCaptureError(AudioCaptureError::Kind::permissionDenied);
    }
    self.reset();
    const bool granted = co_await audio::requestMicrophoneAccess(permission);
    auto again = weak.lock();
    if (!again)
        throw boost::system::system_error(boost::asio::error::operation_aborted);
    again->permissionGranted.set(granted);
    if (!granted)
        throw AudioCaptureError(AudioCaptureError::Kind::permissionDenied);
}

void AudioCaptureService::handleEngineConfigurationChange()
{
    invalidateRecordingPipelinePreparation();
    if (!isRecording.get() || !audioEngine_ || audioEngine_->isRunning())
        return;
    if (!activeRecordingStartID_) {
        error.set(std::string(interruptedText));
        stopRecording(false, std::nullopt, std::nullopt);
        return;
    }
    tasks_.spawn("recover recording start-up",
                 recoverRecordingStartupAfterConfigurationChange(weak_from_this(), audioEngine_,
                                                                 recordingPipelineGeneration_));
}

boost::asio::awaitable<void> AudioCaptureService::recoverRecordingStartupAfterConfigurationChange(
    Weak weak, std::shared_ptr<AudioEngine> engine, std::int64_t generation)
{
    auto self = weak.lock();
    if (!self || !self->activeRecordingStartID_ || engine->isRunning() || !self->audioFormat_)
        co_return;
    auto queue = self->audioEngineOperationQueue_;
    const auto format = *self->audioFormat_;
    auto handler = self->bufferHandler();
    self.reset();

    bool failed = false;
    try {
        co_await queue->installAndPrepareTap(engine, format, tapInstallRetries, tapRetryDelayNanoseconds, handler);
    } catch (...) {
        failed = true;
    }
    if (!failed) {
        auto current = weak.lock();
        if (!current || current->recordingPipelineGeneration_ != generation || !current->activeRecordingStartID_)
            co_return;
        current.reset();
        try {
            co_await queue->start(engine);
        } catch (...) {
            failed = true;
        }
    }
    auto again = weak.lock();
    if (!again)
        co_return;
    if (failed) {
        again->abandonInterruptedStartup();
        co_return;
    }
    if (again->recordingPipelineGeneration_ == generation && again->activeRecordingStartID_)
        again->isAudioTapPrepared_ = true;
}

void AudioCaptureService::abandonInterruptedStartup()
{
    if (!activeRecordingStartID_)
        return;
    error.set(std::string(interruptedText));
    stopRecording(false, std::nullopt, std::nullopt);
}

} // namespace nuvlo
