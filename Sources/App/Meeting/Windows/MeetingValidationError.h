// Why the session refused a page's intent: a code for the page and a message for the user, sent
// to every attached page as one "validationError" event.
#pragma once

#include <string_view>

namespace nuvlo::meeting {

struct MeetingValidationError {
    std::string_view code;
    std::string_view message;
};

struct MeetingValidationErrors {
    static constexpr MeetingValidationError recordingUnavailable{"recording_unavailable", "Resume the selected meeting or start a new meeting first."};
    static constexpr MeetingValidationError recordingActive{"recording_active", "End the active meeting before starting a new one."};
    static constexpr MeetingValidationError resumeUnavailable{"resume_unavailable", "That meeting cannot be resumed right now."};
    static constexpr MeetingValidationError pauseUnavailable{"pause_unavailable", "Recording can be paused once capture is running."};
    static constexpr MeetingValidationError resumeRecordingUnavailable{"resume_recording_unavailable", "There is no paused recording to resume."};
    static constexpr MeetingValidationError cancelInProgress{"cancel_in_progress", "The canceled recording is still being discarded."};
    static constexpr MeetingValidationError cancelUnavailable{"cancel_unavailable", "There is no active recording to cancel."};
    static constexpr MeetingValidationError autoEndUnavailable{"auto_end_unavailable", "There is no automatic end to cancel."};
    static constexpr MeetingValidationError invalidLiveTranscription{"invalid_live_transcription", "The live transcription setting was malformed."};
    static constexpr MeetingValidationError invalidLiveEngine{"invalid_live_engine", "The live transcription engine was not recognized."};
    static constexpr MeetingValidationError staleMeeting{"stale_meeting", "That meeting is no longer available."};
    static constexpr MeetingValidationError analysisActive{"analysis_active", "That meeting cannot be deleted while its analysis is in progress."};
    static constexpr MeetingValidationError invalidSidebarState{"invalid_sidebar_state", "The sidebar state was malformed."};
    static constexpr MeetingValidationError invalidSearch{"invalid_search", "The meeting search text was malformed."};
    static constexpr MeetingValidationError invalidSearchFilters{"invalid_search_filters", "The meeting search filters were malformed."};
    static constexpr MeetingValidationError invalidMetadata{"invalid_metadata", "Meeting metadata was malformed."};
    static constexpr MeetingValidationError audioSourceLocked{"audio_source_locked", "Audio sources cannot be changed while recording or viewing a past meeting."};
    static constexpr MeetingValidationError invalidAudioSource{"invalid_audio_source", "The microphone selection was malformed."};
    static constexpr MeetingValidationError invalidAudioMode{"invalid_audio_mode", "That audio capture mode is not supported."};
    static constexpr MeetingValidationError invalidProcess{"invalid_process", "That app selection was malformed."};
    static constexpr MeetingValidationError staleProcess{"stale_process", "That app is no longer available."};
    static constexpr MeetingValidationError invalidPostProcessingModel{"invalid_post_processing_model", "That transcript model is not available."};
    static constexpr MeetingValidationError postProcessingUnavailable{"post_processing_unavailable", "Transcript processing cannot start in the current state."};
    static constexpr MeetingValidationError invalidAutomation{"invalid_automation", "The automation configuration was malformed."};
    static constexpr MeetingValidationError invalidAutomationMode{"invalid_automation_mode", "One or more automatic analysis modes are unsupported."};
    static constexpr MeetingValidationError invalidAnalysisTiming{"invalid_analysis_timing", "Automatic analysis timing must be before or after re-transcription."};
    static constexpr MeetingValidationError invalidAnalysisMode{"invalid_analysis_mode", "One or more analysis modes are unsupported."};
    static constexpr MeetingValidationError invalidAnalysisConfiguration{"invalid_analysis_configuration", "The analysis configuration was malformed."};
    static constexpr MeetingValidationError invalidAnalysisModel{"invalid_analysis_model", "That analysis model is no longer available."};
    static constexpr MeetingValidationError analysisUnavailable{"analysis_unavailable", "Analysis cannot start with the current selection."};
    static constexpr MeetingValidationError analysisNotFound{"analysis_not_found", "That analysis is no longer available."};
    static constexpr MeetingValidationError staleAnalysis{"stale_analysis", "That analysis result is no longer active."};
    static constexpr MeetingValidationError invalidRetryModes{"invalid_retry_modes", "One or more retry modes are unsupported."};
    static constexpr MeetingValidationError focusRequestInvalid{"focus_request_invalid", "That link could not be followed."};
    static constexpr MeetingValidationError companionAssistantSessionInvalid{"companion_assistant_session_invalid", "That follow-up could not be opened."};
};

} // namespace nuvlo::meeting
