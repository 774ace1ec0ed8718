// A task found in an analysed meeting, as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct ActionItemDTO {
    std::string id;
    std::string task;
    std::optional<std::string> assignedTo;
    std::optional<std::string> deadline;
    std::optional<std::string> priority;
    std::string context;
    double timestamp = 0;
    std::optional<std::string> speaker;

    bool operator==(const ActionItemDTO&) const = default;

    static constexpr auto fields()
    {
        using T = ActionItemDTO;
        return json::fields(json::required("id", &T::id),
                            json::required("task", &T::task),
                            json::optional("assignedTo", &T::assignedTo),
                            json::optional("deadline", &T::deadline),
                            json::optional("priority", &T::priority),
                            json::required("context", &T::context),
                            json::required("timestamp", &T::timestamp),
                            json::optional("speaker", &T::speaker));
    }
};

} // namespace nuvlo::meeting
