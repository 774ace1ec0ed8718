// The settings window's wiring of the transcription API-models, cloud-transcription, transcription, transcription-history panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/Transcription/ReactCloudTranscriptionWebView.h"
#include "Settings/Transcription/ReactTranscriptionAPIModelsWebView.h"
#include "Settings/Transcription/ReactTranscriptionHistoryWebView.h"
#include "Settings/Transcription/ReactTranscriptionSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireTranscriptionApiModelsSettingsWebView(const std::shared_ptr<ReactTranscriptionAPIModelsWebView>&) {}

void SettingsShellWindowController::wireCloudTranscriptionSettingsWebView(const std::shared_ptr<ReactCloudTranscriptionWebView>&) {}

void SettingsShellWindowController::wireTranscriptionSettingsWebView(const std::shared_ptr<ReactTranscriptionSettingsWebView>&) {}

void SettingsShellWindowController::wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>&) {}

} // namespace nuvlo
