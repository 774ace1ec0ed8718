// What the result page asks of its window's size.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/Geometry.h"

namespace nuvlo {

enum class AgentTaskResultResizeIntent { content, collapsed, expanded, layout };

struct AgentTaskResultResizeRequest {
    platform::Size size;
    AgentTaskResultResizeIntent intent = AgentTaskResultResizeIntent::content;
    std::optional<double> minimumWidth;
    bool operator==(const AgentTaskResultResizeRequest&) const = default;

    // Unknown or missing text reads as content.
    static AgentTaskResultResizeIntent intentNamed(std::optional<std::string_view> text)
    {
        if (text == "collapsed")
            return AgentTaskResultResizeIntent::collapsed;
        if (text == "expanded")
            return AgentTaskResultResizeIntent::expanded;
        if (text == "layout")
            return AgentTaskResultResizeIntent::layout;
        return AgentTaskResultResizeIntent::content;
    }
};

} // namespace nuvlo
