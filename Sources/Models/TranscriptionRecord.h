// One finished dictation as the backend keeps it, and the two texts the history shows for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionRecord {
    std::string id;
    std::string timestamp;
    std::string transcriptionText;
    std::string modelName;
    std::string audioFilePath;
    std::optional<double> durationSeconds;
    std::string language;
    std::optional<std::string> createdAt;
    std::optional<std::string> lastTranscribedAt;
    std::optional<std::string> appName;
    std::optional<std::string> windowTitle;
    std::optional<std::string> taskCategory;
    bool wasEdited = false;
    std::optional<std::int64_t> editDistance;
    std::optional<std::string> editedText;
    std::optional<double> confidenceScore;
    std::optional<std::int64_t> processingTimeMs;
    std::optional<std::int64_t> userRating;
    std::optional<std::string> userFeedback;
    std::optional<std::string> sessionId;
    std::optional<std::string> relatedActivityId;
    std::optional<std::string> actionTaken;
    std::optional<std::string> status;
    std::optional<std::string> errorMessage;

    // "m:ss" of the whole seconds (minutes unbounded); "Unknown" without a duration, and for one
    // that is not finite or does not fit 64 bits.
    std::string formattedDuration() const;
    // The latest transcription's time in the user's date style, only when it is there, not empty
    // and not the same text as `timestamp`.
    std::optional<std::string> formattedLastTranscribedDate() const;

    static constexpr auto fields()
    {
        using T = TranscriptionRecord;
        return json::fields(
            json::required("id", &T::id), json::required("timestamp", &T::timestamp),
            json::required("transcription_text", &T::transcriptionText), json::required("model_name", &T::modelName),
            json::required("audio_file_path", &T::audioFilePath), json::optional("duration_seconds", &T::durationSeconds),
            json::required("language", &T::language), json::optional("created_at", &T::createdAt),
            json::optional("last_transcribed_at", &T::lastTranscribedAt), json::optional("app_name", &T::appName),
            json::optional("window_title", &T::windowTitle), json::optional("task_category", &T::taskCategory),
            json::required("was_edited", &T::wasEdited), json::optional("edit_distance", &T::editDistance),
            json::optional("edited_text", &T::editedText), json::optional("confidence_score", &T::confidenceScore),
            json::optional("processing_time_ms", &T::processingTimeMs), json::optional("user_rating", &T::userRating),
            json::optional("user_feedback", &T::userFeedback), json::optional("session_id", &T::sessionId),
            json::optional("related_activity_id", &T::relatedActivityId),
            json::optional("action_taken", &T::actionTaken), json::optional("status", &T::status),
            json::optional("error_message", &T::errorMessage));
    }
};

} // namespace nuvlo
