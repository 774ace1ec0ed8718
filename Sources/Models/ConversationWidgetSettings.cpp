#include "Models/ConversationWidgetSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ConversationWidgetSettings ConversationWidgetSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.widgetSize = object.optional<WidgetSize>("widget_size"),
            .widgetPosition = object.optional<WidgetPosition>("widget_position"),
            .isSidebarCollapsed = object.required<bool>("is_sidebar_collapsed"),
            .defaultConversationOnly = object.optional<bool>("default_conversation_only")};
}

boost::json::value ConversationWidgetSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("widget_size", widgetSize)
        .field("widget_position", widgetPosition)
        .field("is_sidebar_collapsed", isSidebarCollapsed)
        .field("default_conversation_only", defaultConversationOnly)
        .finish();
}

} // namespace nuvlo
