// Which of the permissions the setup asks for the program holds at this moment, asked afresh on
// every call: the microphone, accessibility and input monitoring. Main thread only.
#pragma once

#include <string>

namespace nuvlo {

// Each field is "granted", "denied", "not_determined" or "unknown".
struct SetupPermissionsStatusSnapshot {
    std::string microphone;
    std::string accessibility;
    std::string inputMonitoring;

    bool operator==(const SetupPermissionsStatusSnapshot&) const = default;

    // Every field "granted".
    bool allRequiredPermissionsGranted() const;
};

struct SetupPermissionsStatusEvaluator {
    // Never prompts; the input-monitoring check installs a global key monitor and removes it at once.
    static SetupPermissionsStatusSnapshot currentStatus();
};

} // namespace nuvlo
