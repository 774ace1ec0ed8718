// How agent tasks are captured and shown, and how a task is entered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"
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

    static constexpr auto fields()
    {
        using T = AgentTaskSettings;
        return json::fields(json::optional("widget_position", &T::widgetPosition),
                            json::optional("result_widget_size", &T::resultWidgetSize),
                            json::defaulted("enable_push_to_talk", &T::enablePushToTalk),
                            json::defaulted("push_to_talk_threshold_ms", &T::pushToTalkThresholdMs),
                            json::defaulted("default_input_modality", &T::defaultInputModality),
                            json::defaulted("auto_reopen_on_completion", &T::autoReopenOnCompletion));
    }
};

} // namespace nuvlo
