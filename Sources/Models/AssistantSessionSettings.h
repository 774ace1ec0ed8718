// How the writing assistant takes its instruction and its refinements.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class AssistantSessionInputMode { speak, type };
enum class AssistantSessionRefinementInput { voice, typed };

constexpr std::array<json::RawCase<AssistantSessionInputMode>, 2> rawCases(AssistantSessionInputMode)
{
    return {{{AssistantSessionInputMode::speak, "speak"}, {AssistantSessionInputMode::type, "type"}}};
}

constexpr std::array<json::RawCase<AssistantSessionRefinementInput>, 2> rawCases(AssistantSessionRefinementInput)
{
    return {{{AssistantSessionRefinementInput::voice, "voice"}, {AssistantSessionRefinementInput::typed, "typed"}}};
}

struct AssistantSessionSettings {
    bool enablePushToTalk = false;
    std::int64_t pushToTalkThresholdMs = 750;
    // Kept as received; readers map it onto AssistantSessionInputMode.
    std::string defaultInputModality = "speak";

    static constexpr auto fields()
    {
        using T = AssistantSessionSettings;
        return json::fields(json::defaulted("enable_push_to_talk", &T::enablePushToTalk),
                            json::defaulted("push_to_talk_threshold_ms", &T::pushToTalkThresholdMs),
                            json::defaulted("default_input_modality", &T::defaultInputModality));
    }
};

} // namespace nuvlo
