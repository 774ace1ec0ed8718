// A local tool server's companion process: how it is run and how it is doing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct LocalServerCompanionStatus {
    std::string commandSummary;
    bool startWithNuvlo = false;
    std::optional<std::int64_t> fixedPort;
    std::vector<std::string> secretEnv;
    // The texts below are the backend's words, carried as they come.
    std::string status;
    std::optional<std::int64_t> port;
    std::optional<std::string> lastError;
    std::string logTail;
    std::int64_t restartCount = 0;
    std::optional<bool> hasProbe;
    std::optional<std::string> healthPhase;
    std::optional<std::string> healthMessage;
    std::optional<std::string> actionKind;
    std::optional<std::string> actionValue;
    // Not parsed as a date.
    std::optional<std::string> actionExpiresAt;

    static constexpr auto fields()
    {
        using T = LocalServerCompanionStatus;
        return json::fields(
            json::required("command_summary", &T::commandSummary), json::required("start_with_nuvlo", &T::startWithNuvlo),
            json::optional("fixed_port", &T::fixedPort), json::required("secret_env", &T::secretEnv),
            json::required("status", &T::status), json::optional("port", &T::port),
            json::optional("last_error", &T::lastError), json::required("log_tail", &T::logTail),
            json::required("restart_count", &T::restartCount), json::optional("has_probe", &T::hasProbe),
            json::optional("health_phase", &T::healthPhase), json::optional("health_message", &T::healthMessage),
            json::optional("action_kind", &T::actionKind), json::optional("action_value", &T::actionValue),
            json::optional("action_expires_at", &T::actionExpiresAt));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::LocalServerCompanionStatus> : nuvlo::json::FieldHash<nuvlo::LocalServerCompanionStatus> {};
