// How an attempt to connect a tool server with a token ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace nuvlo {

struct ConnectionTokenConnector {
    struct Connected {
        std::string connectionId;
        std::int64_t toolCount = 0;
        std::string friendlyName;
        std::optional<std::string> description;
        bool operator==(const Connected&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    using Outcome = std::variant<Connected, Failed>;
};

} // namespace nuvlo
