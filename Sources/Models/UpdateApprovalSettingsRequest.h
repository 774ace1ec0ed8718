// A change of the command-approval settings: only the fields that are set are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct UpdateApprovalSettingsRequest {
    // The raw texts of ExecutionApprovalSettings' enumerations.
    std::optional<std::string> approvalMode;
    std::optional<bool> showFullCommandInPrompt;
    std::optional<bool> rememberChoiceOption;
    std::optional<bool> autoApproveReadOnly;
    std::optional<bool> modelJudgesCommandSafety;
    std::optional<bool> blockDangerousPatterns;
    std::optional<bool> safeExecutionMode;
    std::optional<std::int64_t> approvalTimeoutSeconds;
    std::optional<std::string> timeoutBehavior;
    std::optional<std::string> approvalPresentation;

    static constexpr auto fields()
    {
        using T = UpdateApprovalSettingsRequest;
        return json::fields(json::optional("approval_mode", &T::approvalMode),
                            json::optional("show_full_command_in_prompt", &T::showFullCommandInPrompt),
                            json::optional("remember_choice_option", &T::rememberChoiceOption),
                            json::optional("auto_approve_read_only", &T::autoApproveReadOnly),
                            json::optional("model_judges_command_safety", &T::modelJudgesCommandSafety),
                            json::optional("block_dangerous_patterns", &T::blockDangerousPatterns),
                            json::optional("safe_execution_mode", &T::safeExecutionMode),
                            json::optional("approval_timeout_seconds", &T::approvalTimeoutSeconds),
                            json::optional("timeout_behavior", &T::timeoutBehavior),
                            json::optional("approval_presentation", &T::approvalPresentation));
    }
};

} // namespace nuvlo
