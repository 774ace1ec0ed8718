// The recorder's fixed names, paths and limits: its log context, the live socket's paths and
// query, its notifications and the watchdogs' and reconnections' periods.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "App/Meeting/Recorder/RecordingNotifications.h"

namespace nuvlo::meeting {

struct LiveTranscriptionConstants {
    static constexpr const char* logContext = "LiveTranscriptionViewModel";
    static constexpr const char* asrPath = "/whisper-live/asr";
    static constexpr const char* initializePath = "/whisper-live/initialize";
    static constexpr const char* recordingStateDidChangeNotification = RecordingNotifications::recordingStateDidChange;
    static constexpr const char* recordingDidStartNotification = RecordingNotifications::recordingDidStart;
    static constexpr double preinitializeTimeoutSeconds = 60;
    static constexpr double livenessPeriodSeconds = 1;
    static constexpr double stallSeconds = 6;
    static constexpr int stallsBeforeGivingUp = 5;
    static constexpr double connectionTimeoutSeconds = 30;
    static constexpr int reconnectGiveUpAttempt = 360;
    static constexpr double acknowledgementWatchdogSeconds = 5;
    static constexpr double acknowledgementStallSeconds = 30;
    // A live socket whose frame writes make no progress this long counts as lost.
    static constexpr double writeStallSeconds = 30;
    static inline const std::pair<const char*, const char*> audioAcknowledgmentQueryItem{"audio_ack", "true"};
    static inline const std::set<std::string> liveEngineChoices{"local", "deepgram", "assemblyai", "nuvlo_account"};
    static constexpr const char* systemAudioSourceName = "System Audio";
    static constexpr double processGroupRefreshSeconds = 1;
};

} // namespace nuvlo::meeting
