// The transcription API-models pane's state. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct TranscriptionAPIModelsViewModel {};

} // namespace nuvlo
