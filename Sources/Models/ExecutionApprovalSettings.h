// How the backend asks before an agent task runs a command.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

struct ExecutionApprovalSettings {
    enum class ApprovalMode { alwaysApprove, whitelistOnly, alwaysPrompt };
    enum class TimeoutBehavior { waitForever, denyOnTimeout, retryAlternative };

    ApprovalMode approvalMode = ApprovalMode::alwaysPrompt;
    bool showFullCommandInPrompt = false;
    bool rememberChoiceOption = false;
    bool autoApproveReadOnly = false;
    bool modelJudgesCommandSafety = false;
    bool blockDangerousPatterns = false;
    std::int64_t whitelistedCount = 0;
    bool safeExecutionMode = false;
    std::int64_t approvalTimeoutSeconds = 120;
    TimeoutBehavior timeoutBehavior = TimeoutBehavior::waitForever;
    std::string approvalPresentation = "popup";

    bool operator==(const ExecutionApprovalSettings&) const = default;

    static constexpr auto fields()
    {
        using T = ExecutionApprovalSettings;
        return json::fields(json::required("approval_mode", &T::approvalMode),
                            json::required("show_full_command_in_prompt", &T::showFullCommandInPrompt),
                            json::required("remember_choice_option", &T::rememberChoiceOption),
                            json::required("auto_approve_read_only", &T::autoApproveReadOnly),
                            json::defaulted("model_judges_command_safety", &T::modelJudgesCommandSafety),
                            json::required("block_dangerous_patterns", &T::blockDangerousPatterns),
                            json::required("whitelisted_count", &T::whitelistedCount),
                            json::defaulted("safe_execution_mode", &T::safeExecutionMode),
                            json::defaulted("approval_timeout_seconds", &T::approvalTimeoutSeconds),
                            json::defaulted("timeout_behavior", &T::timeoutBehavior),
                            json::defaulted("approval_presentation", &T::approvalPresentation));
    }
};

constexpr std::array<json::RawCase<ExecutionApprovalSettings::ApprovalMode>, 3> rawCases(ExecutionApprovalSettings::ApprovalMode)
{
    using M = ExecutionApprovalSettings::ApprovalMode;
    return {{{M::alwaysApprove, "always_approve"}, {M::whitelistOnly, "whitelist_only"}, {M::alwaysPrompt, "always_prompt"}}};
}

constexpr std::array<json::RawCase<ExecutionApprovalSettings::TimeoutBehavior>, 3>
rawCases(ExecutionApprovalSettings::TimeoutBehavior)
{
    using B = ExecutionApprovalSettings::TimeoutBehavior;
    return {{{B::waitForever, "wait_forever"}, {B::denyOnTimeout, "deny_on_timeout"}, {B::retryAlternative, "retry_alternative"}}};
}

} // namespace nuvlo
