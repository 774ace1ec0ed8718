// The notifications a recorder posts, with itself as their sender: "isRecording" on every change
// of its recording state, and the start of each recording.
#pragma once

namespace nuvlo::meeting {

struct RecordingNotifications {
    static constexpr const char* recordingStateDidChange = "liveTranscriptionRecordingStateDidChange";
    static constexpr const char* recordingDidStart = "liveTranscriptionRecordingDidStart";
};

} // namespace nuvlo::meeting
