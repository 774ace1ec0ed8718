// The settings window's wiring of the proactive-suggestions pane: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/ProactiveSuggestions/ReactProactiveSuggestionsSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireProactiveSuggestionsSettingsWebView(const std::shared_ptr<ReactProactiveSuggestionsSettingsWebView>&) {}

} // namespace nuvlo
