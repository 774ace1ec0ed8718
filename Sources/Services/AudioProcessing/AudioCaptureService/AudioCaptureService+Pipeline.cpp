// The engine and tap readiness that a start relies on: prepared ahead of the first recording,
// again after every recording, and always current for one generation only.
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Runtime/Cancellation.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioEngineOperationQueue.h"
#include "Services/AudioProcessing/AudioCaptureService/MicrophoneRecording.h"
#include "Services/AudioProcessing/AudioCaptureService/RecordingPipelinePreparationTask.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"

namespace nuvlo {

using namespace platform::audio;
using audio::AudioCaptureError;
using audio::RecordingPipelinePreparationTask;

namespace {

[[noreturn]] void throwCancellation() { throw boost::system::system_error(boost::asio::error::operation_aborted); }

} // namespace

AudioEngine::TapBlock AudioCaptureService::bufferHandler() const
{
    // The audio thread reaches only the recording, never the service itself.
    std::weak_ptr<audio::MicrophoneRecording> recording = recording_;
    return [recording](const PCMBuffer& buffer, const AudioFormat& format, const AudioTimeStamp&) {
        if (auto target = recording.lock())
            target->process(buffer, format);
    };
}

boost::asio::awaitable<void> AudioCaptureService::prepareRecordingPipelineIfAuthorized()
{
    if (!permissionGranted.get() || activeRecordingStartID_ || isRecording.get())
        co_return;
    try {
        co_await ensureRecordingPipelinePrepared(weak_from_this());
    } catch (...) {
        // Pre-warming is best effort; a start reports its own failure.
    }
}

boost::asio::awaitable<void> AudioCaptureService::ensureRecordingPipelinePrepared(Weak weak)
{
    auto self = weak.lock();
    if (!self)
        throwCancellation();
    if (self->validationSyntheticAudioSource_) {
        self->isAudioTapPrepared_ = true;
        co_return;
    }
    if (self->isAudioTapPrepared_)
        co_return;
    if (auto running = self->recordingPipelinePreparationTask_) {
        self.reset();
        co_await running->wait();
        co_return;
    }
    const auto generation = self->recordingPipelineGeneration_;
    auto task = std::make_shared<RecordingPipelinePreparationTask>();
    self->recordingPipelinePreparationTask_ = task;
    task->taskId = self->tasks_.spawn("prepare recording pipeline",
                                      RecordingPipelinePreparationTask::run(task, setupAudioEngineAsync(weak, generation)));
    self.reset();
    std::exception_ptr failure;
    try {
        co_await task->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    auto again = weak.lock();
    if (again && again->recordingPipelineGeneration_ == generation) {
        again->recordingPipelinePreparationTask_.reset();
        if (failure)
            again->isAudioTapPrepared_ = false;
    }
    if (failure)
        std::rethrow_exception(failure);
}

boost::asio::awaitable<void> AudioCaptureService::setupAudioEngineAsync(Weak weak, std::int64_t generation)
{
    auto self = weak.lock();
    if (!self)
        throwCancellation();
    if (!self->audioEngine_ || !self->audioFormat_)
        throw AudioCaptureError(AudioCaptureError::Kind::formatError);
    auto queue = self->audioEngineOperationQueue_;
    auto engine = self->audioEngine_;
    const auto format = *self->audioFormat_;
    auto handler = self->bufferHandler();
    self.reset();
    co_await queue->installAndPrepareTap(engine, format, tapInstallRetries, tapRetryDelayNanoseconds, handler);
    const bool cancelled = co_await runtime::thisTaskCancelled();
    auto again = weak.lock();
    if (cancelled || !again || again->recordingPipelineGeneration_ != generation)
        throwCancellation();
    again->isAudioTapPrepared_ = true;
}

void AudioCaptureService::invalidateRecordingPipelinePreparation()
{
    recordingPipelineGeneration_ += 1;
    if (auto task = std::exchange(recordingPipelinePreparationTask_, nullptr))
        tasks_.cancel(task->taskId);
    isAudioTapPrepared_ = false;
}

void AudioCaptureService::scheduleRecordingPipelineRepreparation()
{
    invalidateRecordingPipelinePreparation();
    if (validationSyntheticAudioSource_) {
        validationSyntheticAudioSource_->stop();
        isAudioTapPrepared_ = true;
        return;
    }
    if (!audioEngine_)
        return;
    const auto generation = recordingPipelineGeneration_;
    auto task = std::make_shared<RecordingPipelinePreparationTask>();
    recordingPipelinePreparationTask_ = task;
    task->taskId = tasks_.spawn("reprepare recording pipeline",
                                RecordingPipelinePreparationTask::run(task, repreparePipeline(weak_from_this(), generation)));
    tasks_.spawn("finish recording pipeline repreparation", finishRepreparation(weak_from_this(), task, generation));
}

boost::asio::awaitable<void> AudioCaptureService::repreparePipeline(Weak weak, std::int64_t generation)
{
    auto self = weak.lock();
    if (!self)
        throwCancellation();
    auto queue = self->audioEngineOperationQueue_;
    auto engine = self->audioEngine_;
    self.reset();
    co_await queue->pauseAndRemoveTap(engine);
    const bool cancelled = co_await runtime::thisTaskCancelled();
    auto again = weak.lock();
    if (cancelled || !again || again->recordingPipelineGeneration_ != generation || !again->permissionGranted.get())
        throwCancellation();
    again.reset();
    co_await setupAudioEngineAsync(weak, generation);
}

boost::asio::awaitable<void> AudioCaptureService::finishRepreparation(Weak weak,
                                                                      std::shared_ptr<RecordingPipelinePreparationTask> task,
                                                                      std::int64_t generation)
{
    bool failed = false;
    try {
        co_await task->wait();
    } catch (...) {
        failed = true;
    }
    auto self = weak.lock();
    if (!self || self->recordingPipelineGeneration_ != generation)
        co_return;
    self->recordingPipelinePreparationTask_.reset();
    if (failed)
        self->isAudioTapPrepared_ = false;
}

} // namespace nuvlo
