// The command-security page's request to change one or more policy settings, read from its
// "patch" object. Values of the wrong kind count as absent; texts are taken unchanged and judged
// by the pane.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo {

struct PermissionsCommandSecurityPatch {
    std::optional<std::string> approvalMode;
    std::optional<bool> safeExecutionMode;
    std::optional<bool> autoApproveReadOnly;
    std::optional<bool> modelJudgesCommandSafety;
    std::optional<bool> blockDangerousPatterns;
    std::optional<std::int64_t> approvalTimeoutSeconds;
    std::optional<std::string> timeoutBehavior;
    std::optional<std::string> approvalPresentation;

    bool operator==(const PermissionsCommandSecurityPatch&) const = default;

    // None without an object, or when the timeout has a fractional part.
    static std::optional<PermissionsCommandSecurityPatch> fromPayload(const boost::json::object* payload);
};

} // namespace nuvlo
