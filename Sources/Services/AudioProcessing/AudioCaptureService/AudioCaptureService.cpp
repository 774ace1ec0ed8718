#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"

#include <array>
#include <set>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioEngineOperationQueue.h"
#include "Services/AudioProcessing/AudioCaptureService/MicrophoneRecording.h"
#include "Services/AudioProcessing/AudioCaptureService/RecordingPipelinePreparationTask.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Support/UUIDText.h"

namespace nuvlo {

using namespace platform::audio;
using audio::AudioCaptureError;

namespace {

const std::array<const char*, 3> contextKeys{"app_name", "window_title", "task_category"};

std::exception_ptr cancellationError()
{
    return std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted));
}

// The flows whose recording stays in memory for the caller after a stop.
bool keepsRecording(const std::optional<std::string>& flow)
{
    static const std::set<std::string, std::less<>> keeping{"assistantSession", "clarification", "agentTask",
                                                            "nuvlo_board_home", "nuvlo_board_conversation"};
    return flow && keeping.contains(*flow);
}

std::optional<std::string> contextValue(const std::map<std::string, std::optional<std::string>>& context,
                                        const std::string& key)
{
    const auto found = context.find(key);
    return found == context.end() ? std::nullopt : found->second;
}

// Services that left the registry and whose engine has not paused yet. Main thread only.
int& enginesStillPausing()
{
    static int pausing = 0;
    return pausing;
}

} // namespace

std::map<std::string, std::string>& AudioCaptureService::activeRecordingOwnersByInstance()
{
    static std::map<std::string, std::string> owners;
    return owners;
}

bool AudioCaptureService::microphoneInUse() { return !activeRecordingOwnersByInstance().empty() || enginesStillPausing() > 0; }

std::shared_ptr<AudioCaptureService> AudioCaptureService::make(
    std::shared_ptr<WebSocketService> webSocketService,
    std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> validationSyntheticSource)
{
    std::shared_ptr<AudioCaptureService> service(
        new AudioCaptureService(std::move(webSocketService), std::move(validationSyntheticSource)));
    service->setUp();
    return service;
}

AudioCaptureService::AudioCaptureService(std::shared_ptr<WebSocketService> socket,
                                         std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> source)
    : webSocketService(std::move(socket))
    , recordingRegistryId_(newUUIDText())
    , audioFormat_(AudioFormat::float32(16000, 1))
    , audioEngineOperationQueue_(std::make_shared<audio::AudioEngineOperationQueue>())
    , validationSyntheticAudioSource_(std::move(source))
{
    for (const char* key : contextKeys)
        contextInfo[key] = std::nullopt;
}

void AudioCaptureService::setUp()
{
    Weak weak = weak_from_this();
    auto main = runtime::Runtime::current().mainExecutor();
    audio::MicrophoneRecording::Handoffs handoffs{
        [weak, main](float level) {
            boost::asio::post(main, [weak, level] {
                if (auto self = weak.lock())
                    self->audioLevel.set(level);
            });
        },
        [weak, main] {
            boost::asio::post(main, [weak] {
                if (auto self = weak.lock())
                    self->signalFirstCapturedBuffer();
            });
        }};
    recording_ = std::make_shared<audio::MicrophoneRecording>(
        audioFormat_.value_or(AudioFormat{}), runtime::Runtime::current().sharedClock(),
        platform::environment().processInfo, std::move(handoffs));

    if (validationSyntheticAudioSource_) {
        permissionGranted.set(true);
        return;
    }
    audioEngine_ = platform::environment().audioEngines->makeEngine();
    audioEngine_->setConfigurationChangeHandler([weak, main] {
        boost::asio::post(main, [weak] {
            if (auto self = weak.lock())
                self->handleEngineConfigurationChange();
        });
    });
    switch (platform::environment().microphonePermission->status()) {
    case MicrophoneAuthorization::authorized:
        permissionGranted.set(true);
        break;
    case MicrophoneAuthorization::restricted:
        permissionGranted.set(false);
        error.set("Microphone access is restricted by system settings.");
        break;
    case MicrophoneAuthorization::denied:
        permissionGranted.set(false);
        error.set("Microphone access required. Click here to open System Settings.");
        break;
    case MicrophoneAuthorization::notDetermined:
        permissionGranted.set(false);
        break;
    }
}

AudioCaptureService::~AudioCaptureService()
{
    tasks_.close();
    if (auto waiter = std::exchange(firstBufferContinuation_, nullptr))
        waiter->fail(cancellationError());
    firstBufferStartID_.reset();
    // A service released while it holds the microphone would otherwise lock every other out.
    releaseMicrophone();
    recording_->finish();
    if (validationSyntheticAudioSource_)
        validationSyntheticAudioSource_->stop();
    if (audioEngine_) {
        audioEngine_->setConfigurationChangeHandler(nullptr);
        audioEngineOperationQueue_->pauseAndRemoveTapLater(audioEngine_);
    }
}

std::string AudioCaptureService::ownerLabel() const
{
    return currentFlowContext_.value_or(std::string(unspecifiedOwner));
}

void AudioCaptureService::holdMicrophone(std::string owner)
{
    auto& held = activeRecordingOwnersByInstance()[recordingRegistryId_];
    if (held == owner)
        return;
    held = std::move(owner);
    platform::environment().notifications->post(microphoneOwnersDidChange);
}

void AudioCaptureService::releaseMicrophone()
{
    // Also run by a service outliving the platform at the process's end, with nobody to tell.
    if (activeRecordingOwnersByInstance().erase(recordingRegistryId_) == 0 || !platform::hasEnvironment())
        return;
    // The engine pauses on its own queue: until it has, the microphone is still in use.
    if (audioEngine_ && !validationSyntheticAudioSource_ && runtime::Runtime::isInstalled()) {
        ++enginesStillPausing();
        audioEngineOperationQueue_->pauseLater(audioEngine_, [] {
            --enginesStillPausing();
            if (platform::hasEnvironment())
                platform::environment().notifications->post(microphoneOwnersDidChange);
        });
    }
    platform::environment().notifications->post(microphoneOwnersDidChange);
}

void AudioCaptureService::reserveRecordingAdmission(const std::optional<std::string>& flowContext)
{
    auto& owners = activeRecordingOwnersByInstance();
    if (owners.contains(recordingRegistryId_))
        throw AudioCaptureError::configurationFailed("Audio recording is already starting or active.");
    if (owners.empty()) {
        holdMicrophone(flowContext.value_or(std::string(unspecifiedOwner)));
        return;
    }
    std::set<std::string> labels;
    for (const auto& [instance, owner] : owners)
        labels.insert(owner);
    std::string message = "Microphone is already in use by ";
    for (auto it = labels.begin(); it != labels.end(); ++it)
        message += (it == labels.begin() ? "" : ", ") + *it;
    throw AudioCaptureError::configurationFailed(message + ".");
}

boost::asio::awaitable<void> AudioCaptureService::startRecording(std::optional<std::string> flowContext)
{
    if (activeRecordingStartID_ || isRecording.get())
        throw AudioCaptureError::configurationFailed("Audio recording is already starting or active.");
    reserveRecordingAdmission(flowContext);
    std::string startID = newUUIDText();
    activeRecordingStartID_ = startID;
    currentFlowContext_ = std::move(flowContext);
    error.set(std::nullopt);
    recording_->begin();
    co_await runStartup(weak_from_this(), std::move(startID));
}

boost::asio::awaitable<void> AudioCaptureService::runStartup(Weak weak, std::string startID)
{
    std::exception_ptr failure;
    try {
        co_await startupSteps(weak, startID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A start-up that someone else ended (cancel, stop, failed recovery) was cleaned up then; a
    // second clean-up would tear down a newer start-up of the same service.
    if (auto self = weak.lock(); self && self->activeRecordingStartID_ == startID) {
        self->activeRecordingStartID_.reset();
        self->cleanupCanceledRecordingStartup();
    }
    std::rethrow_exception(failure);
}

boost::asio::awaitable<void> AudioCaptureService::startupSteps(Weak weak, std::string startID)
{
    co_await checkPermissions(weak);
    auto permitted = co_await validateRecordingStartup(weak, startID);
    permitted.reset();
    co_await ensureRecordingPipelinePrepared(weak);
    auto prepared = co_await validateRecordingStartup(weak, startID);
    prepared.reset();
    co_await startSource(weak, startID);
    {
        auto self = co_await validateRecordingStartup(weak, startID);
        self->holdMicrophone(self->ownerLabel());
        self->setRecordingFlag(true);
    }
    co_await waitForFirstCapturedBuffer(weak, startID);
    auto self = co_await validateRecordingStartup(weak, startID);
    self->activeRecordingStartID_.reset();
}

boost::asio::awaitable<std::shared_ptr<AudioCaptureService>> AudioCaptureService::validateRecordingStartup(
    Weak weak, std::string startID)
{
    auto state = co_await boost::asio::this_coro::cancellation_state;
    auto self = weak.lock();
    if (state.cancelled() != boost::asio::cancellation_type::none || !self || self->activeRecordingStartID_ != startID)
        std::rethrow_exception(cancellationError());
    co_return self;
}

boost::asio::awaitable<void> AudioCaptureService::startSource(Weak weak, std::string startID)
{
    auto self = co_await validateRecordingStartup(weak, startID);
    if (auto source = self->validationSyntheticAudioSource_) {
        source->start([weak](const PCMBuffer& buffer, const AudioFormat& format) {
            if (auto service = weak.lock())
                service->processAudioBuffer(buffer, format);
        });
        co_return;
    }
    if (!self->audioEngine_)
        throw AudioCaptureError(AudioCaptureError::Kind::engineNotRunning);
    auto queue = self->audioEngineOperationQueue_;
    auto engine = self->audioEngine_;
    self.reset();
    co_await queue->start(engine);
}

boost::asio::awaitable<void> AudioCaptureService::waitForFirstCapturedBuffer(Weak weak, std::string startID)
{
    auto made = runtime::AsyncStream<bool>::make();
    auto stream = std::move(made.first);
    {
        auto self = weak.lock();
        if (self && self->activeRecordingStartID_ == startID) {
            self->firstBufferStartID_ = startID;
            self->firstBufferContinuation_ = made.second;
        } else {
            made.second->fail(cancellationError());
        }
    }
    made.second.reset();
    auto signalled = co_await stream.next();
    if (!signalled)
        std::rethrow_exception(cancellationError());
}

void AudioCaptureService::signalFirstCapturedBuffer()
{
    if (!activeRecordingStartID_ || firstBufferStartID_ != activeRecordingStartID_ || !firstBufferContinuation_)
        return;
    auto waiter = std::exchange(firstBufferContinuation_, nullptr);
    firstBufferStartID_.reset();
    waiter->yield(true);
}

void AudioCaptureService::cancelRecordingStartup()
{
    if (!activeRecordingStartID_)
        return;
    activeRecordingStartID_.reset();
    cleanupCanceledRecordingStartup();
}

void AudioCaptureService::cleanupCanceledRecordingStartup()
{
    auto waiter = std::exchange(firstBufferContinuation_, nullptr);
    firstBufferStartID_.reset();
    if (waiter)
        waiter->fail(cancellationError());
    releaseMicrophone();
    setRecordingFlag(false);
    scheduleRecordingPipelineRepreparation();
    recording_->clear();
    audioLevel.set(0.0f);
    clearRecordingContext();
}

void AudioCaptureService::setRecordingFlag(bool recording)
{
    if (recording)
        recording_->setRecording(true);
    else
        recording_->finish();
    isRecording.set(recording);
}

void AudioCaptureService::clearRecordingContext()
{
    for (const char* key : contextKeys)
        contextInfo.erase(key);
    currentFlowContext_.reset();
}

void AudioCaptureService::stopRecording(bool sendAudioData, std::optional<std::string> flowContext,
                                        std::optional<boost::json::object> context)
{
    finishRecording(sendAudioData, std::move(flowContext), std::move(context));
}

std::string AudioCaptureService::stopRecordingReturningAudio(bool sendAudioData)
{
    return finishRecording(sendAudioData, std::nullopt, std::nullopt);
}

std::string AudioCaptureService::finishRecording(bool sendAudioData, std::optional<std::string> flowContext,
                                                 std::optional<boost::json::object> context)
{
    if (flowContext)
        currentFlowContext_ = std::move(flowContext);
    if (activeRecordingStartID_) {
        cancelRecordingStartup();
        return {};
    }
    if (!isRecording.get())
        return {};
    releaseMicrophone();
    // The converter's tail goes into the recording before anyone reads it.
    setRecordingFlag(false);
    scheduleRecordingPipelineRepreparation();
    auto data = recording_->data();
    if (sendAudioData && !data.empty() && currentFlowContext_ != "assistantSession" && webSocketService)
        upload(data, std::move(context));
    if (!keepsRecording(currentFlowContext_))
        recording_->clear();
    clearRecordingContext();
    return data;
}

bool AudioCaptureService::hasCapturedAudioData() const { return recording_->hasAudio(); }

void AudioCaptureService::upload(std::string data, std::optional<boost::json::object> context)
{
    webSocketService->transcription().sendAudioDataWithContext(
        std::move(data), contextValue(contextInfo, "app_name"), contextValue(contextInfo, "window_title"),
        contextValue(contextInfo, "task_category"), currentFlowContext_, false, std::move(context));
}

std::string AudioCaptureService::recordingData() const { return recording_->data(); }

void AudioCaptureService::clearRecordingData() { recording_->clear(); }

void AudioCaptureService::processAudioBuffer(const PCMBuffer& buffer, const AudioFormat& sourceFormat)
{
    recording_->process(buffer, sourceFormat);
}

float AudioCaptureService::calculateAudioLevel(const PCMBuffer& buffer)
{
    return audio::MicrophoneRecording::calculateAudioLevel(buffer);
}

} // namespace nuvlo
