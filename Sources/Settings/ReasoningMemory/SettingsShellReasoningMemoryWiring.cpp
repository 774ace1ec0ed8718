// The settings window's wiring of the memory-intelligence, writing-examples, reasoning-defaults, skills, memories panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/ReasoningMemory/ReactMemoriesSettingsWebView.h"
#include "Settings/ReasoningMemory/ReactMemoryIntelligenceSettingsWebView.h"
#include "Settings/ReasoningMemory/ReactReasoningDefaultsSettingsWebView.h"
#include "Settings/ReasoningMemory/ReactSkillsSettingsWebView.h"
#include "Settings/ReasoningMemory/ReactWritingExamplesSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireMemoryIntelligenceSettingsWebView(const std::shared_ptr<ReactMemoryIntelligenceSettingsWebView>&) {}

void SettingsShellWindowController::wireWritingExamplesSettingsWebView(const std::shared_ptr<ReactWritingExamplesSettingsWebView>&) {}

void SettingsShellWindowController::wireReasoningDefaultsSettingsWebView(const std::shared_ptr<ReactReasoningDefaultsSettingsWebView>&) {}

void SettingsShellWindowController::wireSkillsSettingsWebView(const std::shared_ptr<ReactSkillsSettingsWebView>&) {}

void SettingsShellWindowController::wireMemoriesSettingsWebView(const std::shared_ptr<ReactMemoriesSettingsWebView>&) {}

} // namespace nuvlo
