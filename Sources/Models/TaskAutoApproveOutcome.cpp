#include "Models/TaskAutoApproveOutcome.h"

#include <algorithm>

#include "Platform/JSON/Decoder.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo {

std::optional<TaskAutoApproveOutcome> TaskAutoApproveOutcome::decode(std::string_view body)
{
    const auto parsed = json::parse(body);
    const auto* object = parsed.if_object();
    const auto* enabled = object ? object->if_contains("enabled") : nullptr;
    if (!enabled || !enabled->is_bool())
        return std::nullopt;
    std::int64_t waiting = 0;
    if (const auto* count = object->if_contains("approved_waiting"))
        waiting = json::Decoder(*count).integerIfExact().value_or(0);
    return TaskAutoApproveOutcome{enabled->get_bool(), std::max<std::int64_t>(waiting, 0)};
}

} // namespace nuvlo
