// How agent tasks are captured and shown, and how a task is entered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class AgentTaskInputModality { voice, text };

constexpr std::array<json::RawCase<AgentTaskInputModality>, 2> rawCases(AgentTaskInputModality)
{
    return {{{AgentTaskInputModality::voice, "voice"}, {AgentTaskInputModality::text, "text"}}};
}

struct AgentTaskSettings {
    std::optional<WidgetPosition> widgetPosition;
    std::optional<WidgetSize> resultWidgetSize;
    bool enablePushToTalk = false;
    std::int64_t pushToTalkThresholdMs = 750;
    // Kept as received so that a value the client does not know survives a save.
    std::string defaultInputModality = "voice";
    bool autoReopenOnCompletion = true;

    static AgentTaskSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AgentTaskSettings&, const AgentTaskSettings&) = default;
};

} // namespace nuvlo
