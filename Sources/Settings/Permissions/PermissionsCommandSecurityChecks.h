// The command-security pane's checks before a change reaches the backend, and whether the
// backend's answer shows a policy change. Each check gives the first failing rule's message.
#pragma once

#include <optional>
#include <string>

#include "Models/ExecutionApprovalSettings.h"
#include "Settings/Permissions/PermissionsCommandSecurityPatch.h"

namespace nuvlo {

struct PermissionsCommandSecurityChecks {
    static std::optional<std::string> approvalSettingsValidationError(const PermissionsCommandSecurityPatch& patch);
    // The type "regex" must compile as given (ICU syntax, no options).
    static std::optional<std::string> whitelistValidationError(const std::string& pattern, const std::string& patternType);
    // Every value the patch asks for is what the settings hold; false without settings.
    static bool patchApplied(const PermissionsCommandSecurityPatch& patch,
                             const std::optional<ExecutionApprovalSettings>& settings);
};

} // namespace nuvlo
