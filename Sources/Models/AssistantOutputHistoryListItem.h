// One row of the writing assistant's output history, identified by its id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AssistantOutputHistoryListItem {
    std::int64_t id = 0;
    std::string outputType;
    std::optional<std::string> inputModality;
    std::string title;
    std::string outputPreview;
    std::string timestamp;
    std::string status;
    std::int64_t refinementCount = 0;
    std::optional<std::string> appName;

    static constexpr auto fields()
    {
        using T = AssistantOutputHistoryListItem;
        return json::fields(json::required("id", &T::id), json::required("output_type", &T::outputType),
                            json::optional("input_modality", &T::inputModality), json::required("title", &T::title),
                            json::required("output_preview", &T::outputPreview),
                            json::required("timestamp", &T::timestamp), json::required("status", &T::status),
                            json::required("refinement_count", &T::refinementCount),
                            json::optional("app_name", &T::appName));
    }
};

} // namespace nuvlo
