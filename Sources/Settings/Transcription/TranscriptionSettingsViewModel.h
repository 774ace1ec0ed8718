// The transcription and meeting-automation panes' state (one instance each). Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct TranscriptionSettingsViewModel {};

} // namespace nuvlo
