// One action item of a meeting analysis; its id is made when it is decoded and never written.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Support/UUIDText.h"

namespace nuvlo {

struct ActionItem {
    std::string id = newUUIDText();
    std::string task;
    std::optional<std::string> assignedTo;
    std::optional<std::string> deadline;
    std::optional<std::string> priority;
    std::string context;
    double timestamp = 0;
    std::optional<std::string> speaker;

    static constexpr auto fields()
    {
        using T = ActionItem;
        return json::fields(json::required("task", &T::task), json::optional("assigned_to", &T::assignedTo),
                            json::optional("deadline", &T::deadline), json::optional("priority", &T::priority),
                            json::required("context", &T::context), json::required("timestamp", &T::timestamp),
                            json::optional("speaker", &T::speaker));
    }
};

} // namespace nuvlo
