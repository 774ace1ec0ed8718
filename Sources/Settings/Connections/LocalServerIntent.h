// What the connections page asks of a local tool server, one case per request type. Every case
// carries the page's request id first. The text form names secrets, never their values.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "Models/LocalServerRegistration.h"

namespace nuvlo {

struct LocalServerIntent {
    using SecretValues = std::map<std::string, std::string>;

    struct Register {
        std::string requestId;
        LocalServerRegistration registration;
        SecretValues secretValues;
        bool operator==(const Register&) const = default;
    };
    struct StartCompanion {
        std::string requestId;
        std::string connectionId;
        bool operator==(const StartCompanion&) const = default;
    };
    struct StopCompanion {
        std::string requestId;
        std::string connectionId;
        bool operator==(const StopCompanion&) const = default;
    };
    struct SetStartWithNuvlo {
        std::string requestId;
        std::string connectionId;
        bool enabled = false;
        bool operator==(const SetStartWithNuvlo&) const = default;
    };
    struct SaveSecrets {
        std::string requestId;
        std::string connectionId;
        SecretValues secretValues;
        bool operator==(const SaveSecrets&) const = default;
    };
    struct RefreshStatus {
        std::string requestId;
        std::string connectionId;
        bool operator==(const RefreshStatus&) const = default;
    };
    struct Prepare {
        std::string requestId;
        std::string connectionId;
        bool operator==(const Prepare&) const = default;
    };
    struct CancelPrepare {
        std::string requestId;
        std::string connectionId;
        bool operator==(const CancelPrepare&) const = default;
    };
    struct InstallRequirement {
        std::string requestId;
        std::string connectionId;
        std::string name;
        std::string command;
        bool operator==(const InstallRequirement&) const = default;
    };

    using Case = std::variant<Register, StartCompanion, StopCompanion, SetStartWithNuvlo, SaveSecrets, RefreshStatus,
                              Prepare, CancelPrepare, InstallRequirement>;
    Case value;

    const std::string& requestId() const;
    // "register(requestId: r1, name: Files, secretNames: [\"A\", \"B\"])", the names sorted.
    std::string description() const;

    bool operator==(const LocalServerIntent&) const = default;
};

} // namespace nuvlo
