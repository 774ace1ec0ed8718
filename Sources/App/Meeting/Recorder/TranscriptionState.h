// The backend's transcription stage as a live response reports it.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo::meeting {

enum class TranscriptionState { loadingModels, idle, listening, transcribing };

// None for a text outside the four.
std::optional<TranscriptionState> transcriptionStateFromText(std::string_view text);

} // namespace nuvlo::meeting
