// Which of the five permissions the setup asks for the program holds at this moment, asked afresh
// on every call: the microphone, accessibility, input monitoring, screen recording and Apple
// events to System Events. Main thread only.
#pragma once

#include <string>

#include <boost/json/object.hpp>

namespace nuvlo {

// Each field is "granted", "denied", "not_determined" or "unknown".
struct SetupPermissionsStatusSnapshot {
    std::string microphone;
    std::string accessibility;
    std::string inputMonitoring;
    std::string screenRecording;
    std::string appleEvents;

    bool operator==(const SetupPermissionsStatusSnapshot&) const = default;

    // Every field "granted": all five are required.
    bool allRequiredPermissionsGranted() const;
    // The five fields under their snake_case names, as the setup pages read them.
    boost::json::object bridgePayload() const;
};

struct SetupPermissionsStatusEvaluator {
    // Never prompts. The input-monitoring check installs a global key monitor and removes it at
    // once; the Apple-events check really sends an event to System Events and waits for it.
    static SetupPermissionsStatusSnapshot currentStatus();
};

} // namespace nuvlo
