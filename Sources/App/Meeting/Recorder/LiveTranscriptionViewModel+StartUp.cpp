// Start-up (the backend's live-transcription default, the model pre-initialisation, the model
// choices) and the teardown of everything a session holds.
#include <boost/json/parse.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioProcessController.h"
#include "Services/AudioProcessing/ProcessTap.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::initialize()
{
    transcriptionState.set(TranscriptionState::loadingModels);
    statusMessage.set("Loading models...");
    auto defaults = loadLiveTranscriptionDefault();
    co_await std::move(defaults);
    if (sessionLiveTranscriptionEnabled.get()) {
        auto preinitialize = preinitializeBackendModels();
        co_await std::move(preinitialize);
    } else {
        transcriptionState.set(TranscriptionState::idle);
        statusMessage.set("Ready to record (live transcription off)");
    }
    if (systemAudioState()) {
        systemAudioState()->audioProcessController->activate();
        availableAudioProcesses.set(systemAudioState()->audioProcessController->processGroups());
        systemAudio_->setupProcessGroupTimer();
        systemAudio_->setupSystemAudio();
    }
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadLiveTranscriptionDefault()
{
    APIRequest request;
    request.path = "/settings/transcription";
    request.waitsForBackend = false;
    std::optional<TranscriptionSettingsResponse> answer;
    try {
        auto send = client().send(std::move(request));
        const auto response = co_await std::move(send);
        if (response.status == 200)
            answer = json::decodeJSON<TranscriptionSettingsResponse>(response.body);
    } catch (const std::exception&) {
        co_return;
    }
    if (!answer || liveTranscriptionSelectionTouched || isRecording.get())
        co_return;
    const bool enabled = answer->settings.liveTranscriptionByDefault;
    const bool changed = enabled != sessionLiveTranscriptionEnabled.get();
    sessionLiveTranscriptionEnabled.set(enabled);
    if (!changed || transcriptionState.get() == TranscriptionState::loadingModels)
        co_return;
    if (!enabled) {
        statusMessage.set("Ready to record (live transcription off)");
        co_return;
    }
    startLiveModelPreparation();
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::preinitializeBackendModels()
{
    APIRequest request;
    request.method = "POST";
    request.path = initializePath;
    request.headers.set("Content-Type", "application/json");
    request.timeout = std::chrono::seconds(int(preinitializeTimeoutSeconds));
    request.waitsForBackend = false;
    // The recorder may be gone by the answer: nothing of it is touched then.
    const auto owner = weak_from_this();
    try {
        // Only that it was asked matters; the answer's content is not used.
        auto send = client().send(std::move(request));
        co_await std::move(send);
    } catch (const std::exception&) {
    }
    if (owner.expired())
        co_return;
    transcriptionState.set(TranscriptionState::idle);
    statusMessage.set("Ready to start transcription");
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAvailableModels()
{
    isLoadingModels.set(true);
    auto load = TranscriptionModelOption::loadAll(client());
    auto result = co_await std::move(load);
    std::vector<TranscriptionModelOption> options = std::move(result.localModels);
    options.insert(options.end(), result.apiModels.begin(), result.apiModels.end());
    std::vector<std::string> names;
    for (const auto& option : options)
        names.push_back(option.displayName);
    availableModels.set(names);
    transcriptionModelOptions.set(options);
    isLoadingModels.set(false);
    selectedModel.set(result.currentModelId);
    const auto chosen = std::find_if(options.begin(), options.end(), [&](const TranscriptionModelOption& option) {
        return option.id == result.currentModelId || option.displayName == result.currentModelId;
    });
    if (chosen != options.end())
        postProcessingModel.set(chosen->displayName);
    else if (!names.empty())
        postProcessingModel.set(names.front());
}

void LiveTranscriptionViewModel::cleanupAllResources()
{
    isCleaningUp = true;
    systemAudio_->cancelProcessGroupTimer();
    if (isRecording.get())
        stopRecording(!isCapturePaused.get());
    // A start still connecting ends without acting.
    ++startGeneration_;
    startingGeneration_.reset();
    microphoneAudioLevelSubject.set(0);
    if (timerTask_)
        tasks_.cancel(*timerTask_);
    timerTask_.reset();
    if (auto socket = microphoneWebSocketTask())
        socket->cancel();
    setMicrophoneSocket(nullptr);
    systemAudioRecording().cancelSocket();
    if (systemAudioState()) {
        if (auto tap = std::exchange(systemAudioState()->processTap, nullptr))
            tap->invalidate();
        systemAudioRecording().stopRecorders();
    }
    cancelMicrophoneRecoveries();
    microphoneSilenceTracker().disarm();
    microphoneRecording_->silenceReclaimAttempts = 0;
    isMicrophoneSilent.set(false);
    microphoneInput_->stopMicrophoneAudioEngine();
    setIsRecording(false);
    connectionState.set(ConnectionState::ready);
}

} // namespace nuvlo::meeting
