// The settings window's wiring of the transcription API-models and transcription-history panes:
// the bridges read their ready message; the panes' loads and intents come with the panes. The
// transcription and cloud-transcription panes wire themselves in files of their own.
#include "Settings/Transcription/ReactTranscriptionAPIModelsWebView.h"
#include "Settings/Transcription/ReactTranscriptionHistoryWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireTranscriptionApiModelsSettingsWebView(const std::shared_ptr<ReactTranscriptionAPIModelsWebView>&) {}

void SettingsShellWindowController::wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>&) {}

} // namespace nuvlo
