#include "Settings/Permissions/PermissionsCommandSecurityPatch.h"

#include <cmath>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

// A boolean, or the numbers 0 and 1 standing for one.
std::optional<bool> flagValue(const boost::json::object& payload, std::string_view key)
{
    if (auto flag = SettingsPaneBridge::boolValue(payload, key))
        return flag;
    const auto number = SettingsPaneBridge::numberValue(payload, key);
    if (number && (*number == 0.0 || *number == 1.0))
        return *number == 1.0;
    return std::nullopt;
}

} // namespace

std::optional<PermissionsCommandSecurityPatch> PermissionsCommandSecurityPatch::fromPayload(const boost::json::object* payload)
{
    if (!payload)
        return std::nullopt;
    const auto timeout = SettingsPaneBridge::numberValue(*payload, "approvalTimeoutSeconds");
    if (timeout && std::trunc(*timeout) != *timeout)
        return std::nullopt;
    return PermissionsCommandSecurityPatch{
        .approvalMode = SettingsPaneBridge::stringValue(*payload, "approvalMode"),
        .safeExecutionMode = flagValue(*payload, "safeExecutionMode"),
        .autoApproveReadOnly = flagValue(*payload, "autoApproveReadOnly"),
        .modelJudgesCommandSafety = flagValue(*payload, "modelJudgesCommandSafety"),
        .blockDangerousPatterns = flagValue(*payload, "blockDangerousPatterns"),
        .approvalTimeoutSeconds = SettingsPaneBridge::integerValue(*payload, "approvalTimeoutSeconds"),
        .timeoutBehavior = SettingsPaneBridge::stringValue(*payload, "timeoutBehavior"),
        .approvalPresentation = SettingsPaneBridge::stringValue(*payload, "approvalPresentation")};
}

} // namespace nuvlo
