// What the page shows of the recorder itself: the recording's state and time, its lines, the
// meeting's details, the session's automation and live choices, the models and the microphone's
// meter. The recorder publishes and writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"
#include "App/Meeting/Recorder/AutoEndCountdown.h"
#include "App/Meeting/Recorder/ConnectionState.h"
#include "App/Meeting/Recorder/MicrophoneInputRecoveryState.h"
#include "App/Meeting/Recorder/TranscriptionState.h"
#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Services/Transcription/TranscriptionModelOption.h"

namespace nuvlo::meeting {

struct LiveTranscriptionValues {
    // `isRecording` and `isCapturePaused` are assigned through the recorder's setters, whose
    // observers run on every assignment.
    runtime::Observable<bool> isRecording{false};
    runtime::Observable<bool> isCapturePaused{false};
    runtime::Observable<ConnectionState> connectionState{ConnectionState::ready};
    runtime::Observable<std::string> statusMessage{"Ready to start transcription"};
    runtime::Observable<TranscriptionState> transcriptionState{TranscriptionState::loadingModels};
    runtime::Observable<double> accumulatedDuration{0};
    runtime::Observable<std::optional<std::string>> lastTriggerReason;
    runtime::Observable<std::vector<TranscriptionLine>> transcriptionLines;
    runtime::Observable<std::vector<TranscriptionLine>> microphoneTranscript;
    runtime::Observable<std::vector<TranscriptionLine>> systemAudioTranscript;
    runtime::Observable<std::string> recordingTimeString{"00:00"};
    runtime::Observable<std::string> meetingName;
    runtime::Observable<std::string> meetingPurpose;
    runtime::Observable<std::string> meetingParticipants;
    runtime::Observable<std::optional<std::string>> microphoneMeetingId;
    runtime::Observable<std::optional<std::string>> systemAudioMeetingId;
    runtime::Observable<bool> enableMicrophone{true};
    runtime::Observable<bool> sessionAutoRetranscribeOnStop{false};
    runtime::Observable<bool> sessionAutoRetranscribeDuringRecording{false};
    runtime::Observable<bool> sessionAutoAnalyzeOnComplete{false};
    runtime::Observable<std::vector<std::string>> sessionAutoAnalyzeModes;
    runtime::Observable<std::string> sessionAutoAnalyzeCustomInstructions;
    runtime::Observable<std::string> sessionAutoAnalyzeTiming{"after"};
    runtime::Observable<bool> sessionLiveTranscriptionEnabled{true};
    runtime::Observable<std::optional<std::string>> sessionLiveEngineOverride;
    runtime::Observable<bool> isMicrophoneSilent{false};
    runtime::Observable<bool> hasRecordedAudio{false};
    runtime::Observable<bool> hasTranscription{false};
    runtime::Observable<std::vector<std::string>> availableModels;
    runtime::Observable<std::vector<TranscriptionModelOption>> transcriptionModelOptions;
    runtime::Observable<std::string> selectedModel;
    runtime::Observable<bool> isLoadingModels{false};
    runtime::Observable<MicrophoneInputRecoveryState> microphoneInputRecoveryState;
    runtime::Observable<std::optional<AutoEndCountdown>> autoEndCountdown;
    // The meter: a current value whose changes are not state changes.
    runtime::Observable<float> microphoneAudioLevelSubject{0.0f};
    // The plan of every stop with post-stop actions, empty or not, as it is decided.
    runtime::EventSubject<std::vector<PostProcessingAutomation::Step>> stopAutomationSteps;
    // A start attempt (an armed one included) ended without a recording.
    runtime::EventSubject<> startEndedWithoutRecording;
    // A detected meeting's start was refused: a cancel or another start was under way.
    runtime::EventSubject<> detectedStartRefused;
    // The analysis section of the page is open.
    runtime::Observable<bool> isAnalysisSectionExpanded{false};
    // Sent on every change of a published member but the two levels, once the change is stored.
    runtime::EventSubject<> objectWillChange;

    runtime::Observable<std::vector<TranscriptionLine>>& transcriptOf(AudioSource source)
    {
        return source == AudioSource::systemAudio ? systemAudioTranscript : microphoneTranscript;
    }
};

} // namespace nuvlo::meeting
