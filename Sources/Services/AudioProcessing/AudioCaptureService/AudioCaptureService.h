// Records the microphone for the features that listen to the user (dictation, agent tasks, the
// writing assistant, the board). Every feature owns its own service, and all of them share one
// rule: at most one recording, or recording start-up, at a time across the process. A recording
// is converted on the fly to 16 kHz mono float and kept in memory; at stop it is uploaded over the
// event socket or left for the caller to read. In a validation session a fixture recording
// replaces the microphone. Main thread only; made with make().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Audio/AudioEngine.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AudioProcessing/AudioCaptureService/TranscriptionAudioCaptureControlling.h"

namespace nuvlo {

class WebSocketService;

namespace audio {
class AudioEngineOperationQueue;
class MicrophoneRecording;
class RecordingPipelinePreparationTask;
class ValidationSyntheticAudioCaptureSource;
} // namespace audio

class AudioCaptureService : public std::enable_shared_from_this<AudioCaptureService>,
                            public TranscriptionAudioCaptureControlling {
public:
    // The owner name of the agent-task capture.
    static constexpr std::string_view agentTaskOwner = "agentTask";
    static constexpr std::string_view unspecifiedOwner = "unspecifiedAudioCapture";
    static constexpr std::string_view interruptedText = "Microphone recording was interrupted.";
    static constexpr int tapInstallRetries = 3;
    static constexpr std::uint64_t tapRetryDelayNanoseconds = 300'000'000;

    // Without a synthetic source the service makes its engine and reads the microphone
    // authorisation without asking.
    static std::shared_ptr<AudioCaptureService> make(
        std::shared_ptr<WebSocketService> webSocketService,
        std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> validationSyntheticSource);
    // Drops its registry entry and stops its engine or source.
    ~AudioCaptureService() override;
    AudioCaptureService(const AudioCaptureService&) = delete;
    AudioCaptureService& operator=(const AudioCaptureService&) = delete;

    runtime::Observable<bool> isRecording{false};
    runtime::Observable<std::optional<std::string>> error;
    runtime::Observable<bool> permissionGranted{false};
    runtime::Observable<float> audioLevel{0.0f};

    // "app_name", "window_title" and "task_category" for the upload; written by callers.
    std::map<std::string, std::optional<std::string>> contextInfo;
    // The socket of the upload at stop.
    std::shared_ptr<WebSocketService> webSocketService;

    // Returns once the first captured buffer has been taken into the recording.
    boost::asio::awaitable<void> startRecording(std::optional<std::string> flowContext) override;
    // Ends the recording (uploading or keeping it by its flow), or abandons a start-up.
    void stopRecording(bool sendAudioData, std::optional<std::string> flowContext,
                       std::optional<boost::json::object> context) override;
    // The same stop, without flow or context, returning what was recorded.
    std::string stopRecordingReturningAudio(bool sendAudioData) override;
    void cancelRecordingStartup() override;
    // Prepares the engine and tap ahead of a start when access is granted and nothing records.
    boost::asio::awaitable<void> prepareRecordingPipelineIfAuthorized() override;
    // Samples already converted, or input the converter still holds.
    bool hasCapturedAudioData() const override;
    std::map<std::string, std::optional<std::string>>& recordingContextInfo() override { return contextInfo; }
    boost::asio::awaitable<void> checkPermissionsAndSetup();

    // The recording: 32-bit float samples, 16 kHz, one channel, no header.
    std::string recordingData() const;
    // Drops a kept recording, as when its owner discards it.
    void clearRecordingData();

    // One captured buffer and the format it was captured in; any thread.
    void processAudioBuffer(const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat& sourceFormat);
    static float calculateAudioLevel(const platform::audio::PCMBuffer& buffer);

    const std::string& recordingRegistryId() const { return recordingRegistryId_; }
    const std::optional<std::string>& currentFlowContext() const { return currentFlowContext_; }
    bool isStartingUp() const { return activeRecordingStartID_.has_value(); }
    bool isAudioTapPrepared() const { return isAudioTapPrepared_; }

    // Instance key → owner name (flow context) of each recording reserved or running; empty
    // while nothing records. Main thread only.
    static std::map<std::string, std::string>& activeRecordingOwnersByInstance();
    // A recording in that registry, or one that has left it while its engine is still pausing:
    // what a listener outside the registry must wait out before it takes the microphone.
    static bool microphoneInUse();
    // Posted (no object, no user info) whenever a service enters or leaves that registry, and once
    // a service that left has paused its engine, so a listener outside it (voice mode) can give
    // the microphone up while another records.
    static constexpr const char* microphoneOwnersDidChange = "AudioCaptureMicrophoneOwnersDidChange";

private:
    using Weak = std::weak_ptr<AudioCaptureService>;

    AudioCaptureService(std::shared_ptr<WebSocketService> webSocketService,
                        std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> validationSyntheticSource);
    void setUp();

    // Start-up.
    std::string ownerLabel() const;
    // The registry's only writers: this service's entry set to `owner`, or dropped; each change
    // is announced.
    void holdMicrophone(std::string owner);
    void releaseMicrophone();
    void reserveRecordingAdmission(const std::optional<std::string>& flowContext);
    static boost::asio::awaitable<void> runStartup(Weak weak, std::string startID);
    static boost::asio::awaitable<void> startupSteps(Weak weak, std::string startID);
    static boost::asio::awaitable<std::shared_ptr<AudioCaptureService>> validateRecordingStartup(Weak weak,
                                                                                              std::string startID);
    static boost::asio::awaitable<void> startSource(Weak weak, std::string startID);
    static boost::asio::awaitable<void> waitForFirstCapturedBuffer(Weak weak, std::string startID);
    void signalFirstCapturedBuffer();
    void cleanupCanceledRecordingStartup();
    void setRecordingFlag(bool recording);
    void clearRecordingContext();
    // The stop itself; returns the recording as it was at the stop.
    std::string finishRecording(bool sendAudioData, std::optional<std::string> flowContext,
                                std::optional<boost::json::object> context);
    void upload(std::string data, std::optional<boost::json::object> context);

    // Pipeline.
    static boost::asio::awaitable<void> checkPermissions(Weak weak);
    static boost::asio::awaitable<void> ensureRecordingPipelinePrepared(Weak weak);
    static boost::asio::awaitable<void> setupAudioEngineAsync(Weak weak, std::int64_t generation);
    static boost::asio::awaitable<void> repreparePipeline(Weak weak, std::int64_t generation);
    static boost::asio::awaitable<void> finishRepreparation(Weak weak,
                                                            std::shared_ptr<audio::RecordingPipelinePreparationTask> task,
                                                            std::int64_t generation);
    void invalidateRecordingPipelinePreparation();
    void scheduleRecordingPipelineRepreparation();
    platform::audio::AudioEngine::TapBlock bufferHandler() const;

    // Configuration changes.
    void handleEngineConfigurationChange();
    static boost::asio::awaitable<void> recoverRecordingStartupAfterConfigurationChange(
        Weak weak, std::shared_ptr<platform::audio::AudioEngine> engine, std::int64_t generation);
    void abandonInterruptedStartup();

    const std::string recordingRegistryId_;
    std::shared_ptr<platform::audio::AudioEngine> audioEngine_;
    std::optional<platform::audio::AudioFormat> audioFormat_;
    std::shared_ptr<audio::MicrophoneRecording> recording_;
    std::shared_ptr<audio::AudioEngineOperationQueue> audioEngineOperationQueue_;
    std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> validationSyntheticAudioSource_;
    std::optional<std::string> activeRecordingStartID_;
    std::optional<std::string> firstBufferStartID_;
    std::shared_ptr<runtime::AsyncStream<bool>::Continuation> firstBufferContinuation_;
    bool isAudioTapPrepared_ = false;
    std::shared_ptr<audio::RecordingPipelinePreparationTask> recordingPipelinePreparationTask_;
    std::int64_t recordingPipelineGeneration_ = 0;
    std::optional<std::string> currentFlowContext_;
    runtime::TaskScope tasks_{"AudioCaptureService"};
};

} // namespace nuvlo
