#include "Settings/Permissions/ReactPermissionsCommandSecurityWebView.h"

#include "Platform/JSON/ISO8601.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Settings/Permissions/PermissionsSettingsViewModel.h"

namespace nuvlo {

namespace {

boost::json::value dateValue(const std::optional<WhitelistDate>& date)
{
    if (!date)
        return nullptr;
    return boost::json::value(json::formatISO8601Date(json::Date(date->date.seconds(), {})));
}

boost::json::object approvalSettingsPayload(const ExecutionApprovalSettings& settings)
{
    return {{"approvalMode", json::rawText(settings.approvalMode)},
            {"showFullCommandInPrompt", settings.showFullCommandInPrompt},
            {"rememberChoiceOption", settings.rememberChoiceOption},
            {"autoApproveReadOnly", settings.autoApproveReadOnly},
            {"modelJudgesCommandSafety", settings.modelJudgesCommandSafety},
            {"blockDangerousPatterns", settings.blockDangerousPatterns},
            {"whitelistedCount", settings.whitelistedCount},
            {"safeExecutionMode", settings.safeExecutionMode},
            {"approvalTimeoutSeconds", settings.approvalTimeoutSeconds},
            {"timeoutBehavior", json::rawText(settings.timeoutBehavior)},
            {"approvalPresentation", settings.approvalPresentation}};
}

boost::json::object whitelistPatternPayload(const WhitelistPattern& pattern)
{
    return {{"id", pattern.id},
            {"pattern", pattern.pattern},
            {"patternType", pattern.patternType},
            {"description", pattern.description},
            {"addedDate", dateValue(pattern.addedDate)},
            {"lastUsed", dateValue(pattern.lastUsed)},
            {"useCount", pattern.useCount},
            {"riskLevel", pattern.riskLevel}};
}

} // namespace

void ReactPermissionsCommandSecurityWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto id = stringValue(body, "id");
    const auto pattern = stringValue(body, "pattern");
    const auto patternType = stringValue(body, "patternType");
    const auto description = stringValue(body, "description").value_or("");
    if (type == "requestUpdateApprovalSetting") {
        const auto patch = PermissionsCommandSecurityPatch::fromPayload(objectValue(body, "patch"));
        if (requestId && patch)
            return fire(onRequestUpdateApprovalSetting, *requestId, *patch);
    } else if (type == "requestAddWhitelistPattern") {
        if (requestId && pattern && patternType)
            return fire(onRequestAddWhitelistPattern, *requestId, *pattern, *patternType, description);
    } else if (type == "requestUpdateWhitelistPattern") {
        if (requestId && id && pattern && patternType)
            return fire(onRequestUpdateWhitelistPattern, *requestId, *id, *pattern, *patternType, description);
    } else if (type == "requestDeleteWhitelistPattern") {
        if (requestId && id)
            return fire(onRequestDeleteWhitelistPattern, *requestId, *id);
    }
    malformed(type);
}

SettingsPaneBridge::Body ReactPermissionsCommandSecurityWebView::statePayload(const PermissionsSettingsViewModel& viewModel)
{
    boost::json::array patterns;
    for (const auto& pattern : viewModel.whitelistPatterns.get())
        patterns.push_back(whitelistPatternPayload(pattern));
    const auto& settings = viewModel.approvalSettings.get();
    const auto& error = viewModel.errorMessage.get();
    return {{"isLoading", viewModel.isLoading.get()},
            {"error", error ? boost::json::value(*error) : boost::json::value(nullptr)},
            {"approvalSettings", settings ? boost::json::value(approvalSettingsPayload(*settings)) : nullptr},
            {"whitelistPatterns", std::move(patterns)}};
}

void ReactPermissionsCommandSecurityWebView::sendInit(const PermissionsSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactPermissionsCommandSecurityWebView::sendSnapshot(const PermissionsSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

} // namespace nuvlo
