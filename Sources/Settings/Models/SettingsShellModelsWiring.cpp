// The settings window's wiring of the models, reasoning API-models, custom-models panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/Models/ModelDownloadViewModel.h"
#include "Settings/Models/ReactCustomModelsWebView.h"
#include "Settings/Models/ReactModelsSettingsWebView.h"
#include "Settings/Models/ReactReasoningAPIModelsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireModelsSettingsWebView(const std::shared_ptr<ReactModelsSettingsWebView>&) {}

void SettingsShellWindowController::wireReasoningApiModelsSettingsWebView(const std::shared_ptr<ReactReasoningAPIModelsWebView>&) {}

void SettingsShellWindowController::wireCustomModelsSettingsWebView(const std::shared_ptr<ReactCustomModelsWebView>&) {}

void SettingsShellWindowController::tearDownModelsSettings()
{
    modelsChangeCancellable.cancel();
    for (const auto& [modelID, task] : modelsLogStreamTasks)
        tasks_.cancel(task);
    modelsLogStreamTasks.clear();
    modelsViewModel->cleanup();
}

} // namespace nuvlo
