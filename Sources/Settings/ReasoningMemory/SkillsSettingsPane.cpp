#include "Settings/ReasoningMemory/SkillsSettingsPane.h"

#include <algorithm>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "Settings/ReasoningMemory/ReactSkillsSettingsWebView.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

constexpr const char* skillsThresholdLocked = "Reconciliation settings are unavailable while the reconciliation workspace is open.";
constexpr const char* skillsThresholdRange = "The reconciliation threshold must be between 1 and 20 observations.";
constexpr const char* skillsCandidatesLocked = "Skill candidates are locked while the reconciliation workspace is open.";
constexpr const char* skillsCandidateGone = "That skill candidate is no longer available.";
constexpr const char* skillsSavedLocked = "Saved skills are locked while the reconciliation workspace is open.";
constexpr const char* skillsSavedGone = "That saved skill is no longer available.";
constexpr const char* skillsRunRefused = "Skill intelligence is already running or locked by the reconciliation workspace.";
constexpr const char* skillsModelUnavailable = "The selected evaluator model is unavailable.";

std::shared_ptr<platform::Alert> makeDeleteSkillAlert(const std::string& title)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Delete \"" + title + "\"?");
    alert->setInformativeText("This removes the saved skill. This cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Delete Skill", true);
    alert->addButton("Cancel");
    return alert;
}

} // namespace

SkillsSettingsPane::SkillsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter)
    : SettingsPaneOf(host)
    , skillsViewModel(std::make_shared<ReasoningSettingsViewModel>(client_, std::move(modelSettingsWriter)))
{
}

void SkillsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    skillsWebView = SettingsPaneBridge::make<ReactSkillsSettingsWebView>(webView);
    const auto& bridge = skillsWebView;
    using Self = SkillsSettingsPane;
    using Model = ReasoningSettingsViewModel;
    bridge->onReady = weakly([](Self& self) { self.startTask("skills load", self.loadSkillsSettingsAndSendInit()); });
    bridge->onRequestUpdateSkillAfterTaskEnabled = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startSkillsAction(requestId, [enabled](Model& model) { return model.updateSkillAfterTaskEnabled(enabled); });
    });
    bridge->onRequestUpdateSkillDailyEnabled = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startSkillsAction(requestId, [enabled](Model& model) { return model.updateSkillDailyEnabled(enabled); });
    });
    bridge->onRequestUpdateSkillDailyTimeLocal = weakly([](Self& self, const std::string& requestId, const std::string& time) {
        self.startSkillsAction(requestId, [time](Model& model) { return model.updateSkillDailyTimeLocal(time); });
    });
    bridge->onRequestUpdateSkillProcessingModel =
        weakly([](Self& self, const std::string& requestId, const std::optional<std::string>& modelId) {
            const auto models = self.skillsViewModel->availableSkillProcessingModels();
            if (modelId && std::ranges::none_of(models, [&](const auto& model) { return model.id == *modelId; }))
                return self.rejectSkillsRequest(requestId, skillsModelUnavailable);
            self.startSkillsAction(requestId, [modelId](Model& model) { return model.updateSkillProcessingModel(modelId); });
        });
    bridge->onRequestUpdateSkillReconciliationMinInstances =
        weakly([](Self& self, const std::string& requestId, std::int64_t value) {
            if (self.skillsViewModel->reconciliationActive)
                return self.rejectSkillsRequest(requestId, skillsThresholdLocked);
            if (value < 1 || value > 20)
                return self.rejectSkillsRequest(requestId, skillsThresholdRange);
            self.startSkillsAction(requestId, [value](Model& model) { return model.updateSkillReconciliationMinInstances(value); });
        });
    bridge->onRequestDeclineCandidate = weakly([](Self& self, const std::string& requestId, const std::string& id) {
        const auto& model = *self.skillsViewModel;
        if (model.reconciliationActive)
            return self.rejectSkillsRequest(requestId, skillsCandidatesLocked);
        if (std::ranges::none_of(model.skillCandidates, [&](const auto& candidate) { return candidate.id == id; }))
            return self.rejectSkillsRequest(requestId, skillsCandidateGone);
        self.startSkillsAction(requestId, [id](Model& model) { return model.declineCandidate(id); });
    });
    bridge->onRequestDeleteSkill = weakly([](Self& self, const std::string& requestId, const std::string& slug) {
        self.startTask("skills delete", self.confirmAndDeleteSkill(requestId, slug));
    });
    bridge->onRequestRunIntelligenceNow = weakly([](Self& self, const std::string& requestId) {
        const auto& model = *self.skillsViewModel;
        if (model.reconciliationActive || model.isRunningSkillsIntelligence)
            return self.rejectSkillsRequest(requestId, skillsRunRefused);
        self.startSkillsAction(requestId, [](Model& model) { return model.runIntelligenceNow(); });
    });
    bridge->onOpenSkillCandidate = weakly([](Self& self, const std::string& id) {
        const auto& candidates = self.skillsViewModel->skillCandidates;
        if (std::ranges::any_of(candidates, [&](const auto& candidate) { return candidate.id == id; }))
            self.openSkillsEditor({ProfileEditorRequest::Mode::skillCandidate, id});
    });
    bridge->onOpenSkill = weakly([](Self& self, const std::string& slug) {
        const auto& skills = self.skillsViewModel->savedSkills;
        if (std::ranges::any_of(skills, [&](const auto& skill) { return skill.slug == slug; }))
            self.openSkillsEditor({ProfileEditorRequest::Mode::skill, slug});
    });
    bridge->onOpenReconciliationWorkspace = weakly([](Self& self) {
        // A session without a window (left by an earlier run) may be opened: it is the only way out of its lock.
        const bool hasWorkspace = ReconciliationWorkspaceLauncher::shared().hasWindow();
        if ((self.skillsViewModel->reconciliationActive && hasWorkspace) || self.isOpeningSkillsReconciliationWorkspace)
            return;
        self.isOpeningSkillsReconciliationWorkspace = true;
        self.startTask("skills reconciliation", self.openSkillsReconciliationWorkspace());
    });
    bridge->onFocusReconciliationWorkspace = [] { ReconciliationWorkspaceLauncher::shared().bringToFront(); };
}

void SkillsSettingsPane::detach()
{
    detachBridge(skillsWebView);
    isOpeningSkillsReconciliationWorkspace = false;
}

boost::asio::awaitable<void> SkillsSettingsPane::loadSkillsSettingsAndSendInit()
{
    using namespace boost::asio::experimental::awaitable_operators;
    const auto generation = ++skillsLoadGeneration;
    const auto model = skillsViewModel;
    auto models = model->loadReasoningModels();
    auto state = model->loadSkillsState();
    co_await (std::move(models) && std::move(state));
    if (generation == skillsLoadGeneration && skillsWebView)
        skillsWebView->sendInit(ReactSkillsSettingsWebView::statePayload(*model));
}

void SkillsSettingsPane::startSkillsAction(const std::string& requestId, SkillsAction action)
{
    startTask("skills action", performSkillsAction(requestId, std::move(action)));
}

boost::asio::awaitable<void> SkillsSettingsPane::performSkillsAction(std::string requestId, SkillsAction action)
{
    ++skillsLoadGeneration;
    const auto model = skillsViewModel;
    model->skillsStatusMessage.reset();
    auto step = action(*model);
    co_await std::move(step);
    const auto message = model->skillsStatusMessage;
    const bool failed = message && message->find("Error") != std::string::npos;
    sendSkillsSnapshot();
    if (skillsWebView)
        skillsWebView->sendIntentResult(requestId, failed ? "error" : "success", message);
}

void SkillsSettingsPane::rejectSkillsRequest(const std::string& requestId, const std::string& message) const
{
    if (!skillsWebView)
        return;
    sendSkillsSnapshot();
    skillsWebView->sendIntentResult(requestId, "error", message);
}

boost::asio::awaitable<void> SkillsSettingsPane::confirmAndDeleteSkill(std::string requestId, std::string slug)
{
    const auto model = skillsViewModel;
    if (model->reconciliationActive) {
        rejectSkillsRequest(requestId, skillsSavedLocked);
        co_return;
    }
    const auto skill = std::ranges::find(model->savedSkills, slug, &SkillDTO::slug);
    if (skill == model->savedSkills.end()) {
        rejectSkillsRequest(requestId, skillsSavedGone);
        co_return;
    }
    const auto alert = makeDeleteSkillAlert(skill->title);
    const auto answer = co_await alert->runModal();
    if (answer == platform::firstButtonResponse)
        startSkillsAction(requestId, [slug](ReasoningSettingsViewModel& model) { return model.deleteSkill(slug); });
    else if (skillsWebView)
        skillsWebView->sendIntentResult(requestId, "success");
}

void SkillsSettingsPane::openSkillsEditor(const ProfileEditorRequest& request)
{
    if (skillsViewModel->reconciliationActive)
        return;
    ProfileEditorLauncher::shared().open(request, weakly([](SkillsSettingsPane& self, bool changed) {
        if (!changed)
            return;
        self.startTask("skills reload after editing", [](std::shared_ptr<ReasoningSettingsViewModel> model,
                                                         std::weak_ptr<SkillsSettingsPane> weak)
                                                          -> boost::asio::awaitable<void> {
            co_await model->loadSkillsState();
            if (const auto self = weak.lock())
                self->sendSkillsSnapshot();
        }(self.skillsViewModel, self.weak_from_this()));
    }));
}

boost::asio::awaitable<void> SkillsSettingsPane::openSkillsReconciliationWorkspace()
{
    const auto model = skillsViewModel;
    auto opening = model->openReconciliationWorkspace(weakly([](SkillsSettingsPane& self) { self.sendSkillsSnapshot(); }));
    co_await std::move(opening);
    isOpeningSkillsReconciliationWorkspace = false;
    sendSkillsSnapshot();
}

void SkillsSettingsPane::sendSkillsSnapshot() const
{
    if (skillsWebView)
        skillsWebView->sendSnapshot(ReactSkillsSettingsWebView::statePayload(*skillsViewModel));
}

} // namespace nuvlo
