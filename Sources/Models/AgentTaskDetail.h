// One agent task with its chain of follow-ups and the files it read or produced.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/AgentTaskChainItem.h"
#include "Models/AgentTaskFileRef.h"
#include "Models/AgentTaskTimestamp.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskDetail {
    std::string id;
    std::string originalPrompt;
    std::string transcribedPrompt;
    AgentTaskTimestamp timestamp;
    std::string status;
    std::optional<std::string> resultMessage;
    std::optional<std::string> appName;
    std::optional<std::string> windowTitle;
    std::vector<AgentTaskFileRef> files;
    std::optional<std::string> rootTaskId;
    std::optional<std::string> previousTaskId;
    std::vector<AgentTaskChainItem> followUps;

    static constexpr auto fields()
    {
        using T = AgentTaskDetail;
        return json::fields(json::required("id", &T::id), json::required("original_prompt", &T::originalPrompt),
                            json::required("transcribed_prompt", &T::transcribedPrompt),
                            json::required("timestamp", &T::timestamp), json::required("status", &T::status),
                            json::optional("result_message", &T::resultMessage),
                            json::optional("app_name", &T::appName), json::optional("window_title", &T::windowTitle),
                            json::required("files", &T::files), json::optional("root_task_id", &T::rootTaskId),
                            json::optional("previous_task_id", &T::previousTaskId),
                            json::required("follow_ups", &T::followUps));
    }
};

} // namespace nuvlo
