#include "Settings/ReasoningMemory/ReactSkillsSettingsWebView.h"

#include <boost/json/array.hpp>

#include "Platform/JSON/ValueOrNull.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"

namespace nuvlo {

namespace {

boost::json::array skillsTextList(const std::set<std::string>& texts)
{
    boost::json::array list;
    for (const auto& text : texts)
        list.emplace_back(text);
    return list;
}

} // namespace

void ReactSkillsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto withRequest = [&](auto& callback, const auto&... values) {
        if (requestId && (values && ...)) {
            fire(callback, *requestId, *values...);
            return true;
        }
        return false;
    };
    bool handled = false;
    if (type == "requestUpdateSkillAfterTaskEnabled") {
        handled = withRequest(onRequestUpdateSkillAfterTaskEnabled, boolValue(body, "enabled"));
    } else if (type == "requestUpdateSkillDailyEnabled") {
        handled = withRequest(onRequestUpdateSkillDailyEnabled, boolValue(body, "enabled"));
    } else if (type == "requestUpdateSkillDailyTimeLocal") {
        handled = withRequest(onRequestUpdateSkillDailyTimeLocal, stringValue(body, "time"));
    } else if (type == "requestUpdateSkillProcessingModel") {
        if ((handled = requestId.has_value()))
            fire(onRequestUpdateSkillProcessingModel, *requestId, stringValue(body, "modelId"));
    } else if (type == "requestUpdateSkillReconciliationMinInstances") {
        handled = withRequest(onRequestUpdateSkillReconciliationMinInstances, integerValue(body, "minInstances"));
    } else if (type == "requestDeclineCandidate") {
        handled = withRequest(onRequestDeclineCandidate, stringValue(body, "id"));
    } else if (type == "requestDeleteSkill") {
        handled = withRequest(onRequestDeleteSkill, stringValue(body, "slug"));
    } else if (type == "requestRunIntelligenceNow") {
        handled = withRequest(onRequestRunIntelligenceNow);
    } else if (type == "openSkillCandidate" || type == "openSkill") {
        const auto value = stringValue(body, type == "openSkill" ? "slug" : "id");
        if ((handled = value.has_value()))
            fire(type == "openSkill" ? onOpenSkill : onOpenSkillCandidate, *value);
    } else if (type == "openReconciliationWorkspace" || type == "focusReconciliationWorkspace") {
        handled = true;
        fire(type == "openReconciliationWorkspace" ? onOpenReconciliationWorkspace : onFocusReconciliationWorkspace);
    }
    if (!handled)
        malformed(type);
}

SettingsPaneBridge::Body ReactSkillsSettingsWebView::statePayload(const ReasoningSettingsViewModel& viewModel)
{
    boost::json::array candidates;
    for (const auto& candidate : viewModel.skillCandidates)
        candidates.push_back({{"id", candidate.id},
                              {"title", candidate.title},
                              {"whenToUse", candidate.whenToUse},
                              {"createdAt", candidate.createdAt},
                              {"observationCount", candidate.observationCount}});
    boost::json::array skills;
    for (const auto& skill : viewModel.savedSkills)
        skills.push_back({{"slug", skill.slug},
                          {"title", skill.title},
                          {"whenToUse", skill.whenToUse},
                          {"version", skill.version},
                          {"observationCount", skill.observationCount},
                          {"sizeBytes", skill.sizeBytes},
                          {"capBytes", skill.capBytes},
                          {"lastUsed", json::valueOrNull(skill.lastUsed)}});
    boost::json::array models;
    for (const auto& model : viewModel.availableSkillProcessingModels())
        models.push_back({{"id", model.id}, {"displayName", model.displayName}});
    return {{"skillCandidates", std::move(candidates)},
            {"savedSkills", std::move(skills)},
            {"reconciliationActive", viewModel.reconciliationActive},
            {"skillAfterTaskEnabled", viewModel.skillAfterTaskEnabled},
            {"skillDailyEnabled", viewModel.skillDailyEnabled},
            {"skillDailyTimeLocal", viewModel.skillDailyTimeLocal},
            {"skillProcessingModel", json::valueOrNull(viewModel.skillProcessingModel)},
            {"skillReconciliationMinInstances", viewModel.skillReconciliationMinInstances},
            {"availableSkillProcessingModels", std::move(models)},
            {"pendingCandidateActionIDs", skillsTextList(viewModel.pendingCandidateActionIDs)},
            {"pendingSkillDeletionSlugs", skillsTextList(viewModel.pendingSkillDeletionSlugs)},
            {"isLoadingSkillsState", viewModel.isLoadingSkillsState},
            {"isRunningSkillsIntelligence", viewModel.isRunningSkillsIntelligence},
            {"statusMessage", json::valueOrNull(viewModel.skillsStatusMessage)}};
}

} // namespace nuvlo
