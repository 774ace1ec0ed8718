#include "App/Meeting/Recorder/TranscriptionState.h"

namespace nuvlo::meeting {

std::optional<TranscriptionState> transcriptionStateFromText(std::string_view text)
{
    if (text == "loadingModels")
        return TranscriptionState::loadingModels;
    if (text == "idle")
        return TranscriptionState::idle;
    if (text == "listening")
        return TranscriptionState::listening;
    if (text == "transcribing")
        return TranscriptionState::transcribing;
    return std::nullopt;
}

} // namespace nuvlo::meeting
