// Where the conversation widget stands, how large it is and how it opens.
#pragma once

#include <optional>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ConversationWidgetSettings {
    std::optional<WidgetSize> widgetSize{};
    std::optional<WidgetPosition> widgetPosition{};
    bool isSidebarCollapsed = false;
    std::optional<bool> defaultConversationOnly{};

    static constexpr auto fields()
    {
        using T = ConversationWidgetSettings;
        return json::fields(json::optional("widget_size", &T::widgetSize),
                            json::optional("widget_position", &T::widgetPosition),
                            json::required("is_sidebar_collapsed", &T::isSidebarCollapsed),
                            json::optional("default_conversation_only", &T::defaultConversationOnly));
    }
};

} // namespace nuvlo
