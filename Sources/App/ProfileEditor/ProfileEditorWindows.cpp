#include "App/ProfileEditor/ProfileEditorWindows.h"

#include <map>

#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"

namespace nuvlo {

namespace {

std::map<std::string, std::shared_ptr<ProfileEditorWindowController>>& activeEditorControllers()
{
    static std::map<std::string, std::shared_ptr<ProfileEditorWindowController>> controllers;
    return controllers;
}

void openEditorWindow(const ProfileEditorRequest& request, ProfileEditorLauncher::OnClose completion, APIClient& client,
                      const ProfileEditorWindowController::WebViewOptions& webViewOptions)
{
    const auto key = request.windowKey();
    auto slot = std::make_shared<std::weak_ptr<ProfileEditorWindowController>>();
    auto controller = ProfileEditorWindowController::make(
        request,
        [key, slot, completion = std::move(completion)](bool changed) {
            if (completion)
                completion(changed);
            auto& controllers = activeEditorControllers();
            // Only this very window leaves; a newer one under the key stays.
            if (auto found = controllers.find(key); found != controllers.end() && found->second == slot->lock())
                controllers.erase(found);
        },
        client, webViewOptions);
    *slot = controller;
    activeEditorControllers()[key] = controller;
    controller->show();
}

} // namespace

void ProfileEditorWindows::install(APIClient& client, ProfileEditorWindowController::WebViewOptions webViewOptions)
{
    activeEditorControllers().clear();
    ProfileEditorLauncher::shared().install(
        {.open =
             [&client, webViewOptions](const ProfileEditorRequest& request, ProfileEditorLauncher::OnClose completion) {
                 openEditorWindow(request, std::move(completion), client, webViewOptions);
             },
         .bringToFront =
             [](const std::string& windowKey) {
                 if (const auto controller = ProfileEditorWindows::controller(windowKey))
                     controller->show();
             }});
}

void ProfileEditorWindows::remove() { activeEditorControllers().clear(); }

std::shared_ptr<ProfileEditorWindowController> ProfileEditorWindows::controller(const std::string& windowKey)
{
    const auto& controllers = activeEditorControllers();
    const auto found = controllers.find(windowKey);
    return found == controllers.end() ? nullptr : found->second;
}

} // namespace nuvlo
