// The settings window's wiring of the skills pane: each intent is checked, run on the skills view
// model and answered by the model's status text; opening a skill, a candidate or the
// reconciliation workspace is refused silently while a reconciliation session is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/ReasoningMemory/ProfileEditorRequest.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactSkillsSettingsWebView;
class ModelSettingsWriter;
class ReasoningSettingsViewModel;

class SkillsSettingsPane final : public SettingsPaneOf<SkillsSettingsPane> {
public:
    SkillsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The pane's own reasoning settings.
    const std::shared_ptr<ReasoningSettingsViewModel>& skillsSettings() const { return skillsViewModel; }

private:
    using SkillsAction = std::function<boost::asio::awaitable<void>(ReasoningSettingsViewModel&)>;
    boost::asio::awaitable<void> loadSkillsSettingsAndSendInit();
    void startSkillsAction(const std::string& requestId, SkillsAction action);
    boost::asio::awaitable<void> performSkillsAction(std::string requestId, SkillsAction action);
    // A refused intent: the state, then the error; nothing else changes.
    void rejectSkillsRequest(const std::string& requestId, const std::string& message) const;
    boost::asio::awaitable<void> confirmAndDeleteSkill(std::string requestId, std::string slug);
    void openSkillsEditor(const ProfileEditorRequest& request);
    boost::asio::awaitable<void> openSkillsReconciliationWorkspace();
    void sendSkillsSnapshot() const;

    std::shared_ptr<ReactSkillsSettingsWebView> skillsWebView;
    std::shared_ptr<ReasoningSettingsViewModel> skillsViewModel;
    std::int64_t skillsLoadGeneration = 0;
    bool isOpeningSkillsReconciliationWorkspace = false;
};

} // namespace nuvlo
