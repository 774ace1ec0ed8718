#include "Settings/Permissions/PermissionsCommandSecurityChecks.h"

#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Platform/JSON/RawTextEnum.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

bool isPresentation(const std::string& text) { return text == "popup" || text == "inline"; }

bool isPatternType(const std::string& text) { return text == "exact" || text == "prefix" || text == "regex"; }

bool isApprovalTimeout(std::int64_t seconds) { return seconds >= 30 && seconds <= 600 && seconds % 30 == 0; }

template <class T, class U>
bool matches(const std::optional<T>& asked, const U& held)
{
    return !asked || *asked == held;
}

} // namespace

std::optional<std::string> PermissionsCommandSecurityChecks::approvalSettingsValidationError(
    const PermissionsCommandSecurityPatch& patch)
{
    using Settings = ExecutionApprovalSettings;
    if (patch.approvalMode && !json::fromRawText<Settings::ApprovalMode>(*patch.approvalMode))
        return "Unrecognized approval mode.";
    if (patch == PermissionsCommandSecurityPatch{})
        return "Choose a command approval setting to update.";
    if (patch.timeoutBehavior && !json::fromRawText<Settings::TimeoutBehavior>(*patch.timeoutBehavior))
        return "Unrecognized timeout behavior.";
    if (patch.approvalPresentation && !isPresentation(*patch.approvalPresentation))
        return "Unrecognized approval presentation.";
    if (patch.approvalTimeoutSeconds && !isApprovalTimeout(*patch.approvalTimeoutSeconds))
        return "Approval timeout must be between 30 and 600 seconds in 30-second increments.";
    return std::nullopt;
}

std::optional<std::string> PermissionsCommandSecurityChecks::whitelistValidationError(const std::string& pattern,
                                                                                       const std::string& patternType)
{
    if (isBlank(pattern))
        return "Pattern cannot be empty.";
    if (!isPatternType(patternType))
        return "Unrecognized pattern type.";
    if (patternType != "regex")
        return std::nullopt;
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status))
        return std::string("Invalid regular expression: ") + u_errorName(status);
    return std::nullopt;
}

bool PermissionsCommandSecurityChecks::patchApplied(const PermissionsCommandSecurityPatch& patch,
                                                    const std::optional<ExecutionApprovalSettings>& settings)
{
    if (!settings)
        return false;
    return matches(patch.approvalMode, json::rawText(settings->approvalMode))
           && matches(patch.safeExecutionMode, settings->safeExecutionMode)
           && matches(patch.autoApproveReadOnly, settings->autoApproveReadOnly)
           && matches(patch.modelJudgesCommandSafety, settings->modelJudgesCommandSafety)
           && matches(patch.blockDangerousPatterns, settings->blockDangerousPatterns)
           && matches(patch.approvalTimeoutSeconds, settings->approvalTimeoutSeconds)
           && matches(patch.timeoutBehavior, json::rawText(settings->timeoutBehavior))
           && matches(patch.approvalPresentation, settings->approvalPresentation);
}

} // namespace nuvlo
