// The backend's answer to cancelling an agent-task session (coded with snake-case key conversion).
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AgentTaskCancelResponse {
    bool success = false;
    std::string message;
    bool finalizedViaAgent = false;
    std::string agentTaskId;

    static AgentTaskCancelResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AgentTaskCancelResponse&, const AgentTaskCancelResponse&) = default;
};

} // namespace nuvlo
