// The settings window's wiring of the skills pane: the bridge reads its ready message; the pane's
// load and intents come with the pane.
#include "Settings/ReasoningMemory/ReactSkillsSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireSkillsSettingsWebView(const std::shared_ptr<ReactSkillsSettingsWebView>&) {}

} // namespace nuvlo
