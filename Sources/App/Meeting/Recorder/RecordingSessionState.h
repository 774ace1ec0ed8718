// What the recorder keeps of the session beyond the page's values: when and how its recording
// started, the part being recorded, the backend's transcription settings, the automatic start and
// end's flags and where its analysis shows results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App/Meeting/Recorder/MeetingTranscriptionSettings.h"
#include "Platform/Runtime/Clock.h"
#include "Services/AudioProcessing/SilentInputPolicy.h"

namespace nuvlo::meeting {

class MeetingAnalysisDisplay;

struct RecordingSessionState {
    enum class RecordingMode { fresh, resume };

    std::optional<runtime::WallTime> recordingStartTime;
    std::optional<std::string> sessionId;
    RecordingMode recordingMode = RecordingMode::fresh;
    double resumeTimelineOffsetSeconds = 0;
    int recordingPartIndex = 0;
    std::optional<std::string> resumedFromMeetingId;
    std::optional<MeetingTranscriptionSettings> transcriptionSettings;
    bool sessionAutomationSeeded = false;
    std::int64_t sessionRetranscribeWindowSeconds = 600;
    bool liveTranscriptionWasDisabledThisPart = false;
    audio::SilentInputPolicy microphoneSilencePolicy;
    bool isCleaningUp = false;
    bool liveTranscriptionSelectionTouched = false;
    bool isAutoEndDismissed = false;
    bool isAwaitingAutoEndSource = false;
    std::optional<std::string> autoStartedBundleID;
    std::weak_ptr<MeetingAnalysisDisplay> analysisDisplay;

    // The next recording is a fresh one: what a stop, and every start that ends without
    // recording, leaves of a resumed part.
    void resetToFreshPart();
    // The part's mode, place on the timeline, index and the meeting it resumes, as query items.
    std::vector<std::pair<std::string, std::string>> resumeRecordingQueryItems() const;
};

} // namespace nuvlo::meeting
