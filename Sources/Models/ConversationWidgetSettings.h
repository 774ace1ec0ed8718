// Where the conversation widget stands, how large it is and how it opens.
#pragma once

#include <optional>

#include <boost/json/value.hpp>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ConversationWidgetSettings {
    std::optional<WidgetSize> widgetSize{};
    std::optional<WidgetPosition> widgetPosition{};
    bool isSidebarCollapsed = false;
    std::optional<bool> defaultConversationOnly{};

    static ConversationWidgetSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ConversationWidgetSettings&, const ConversationWidgetSettings&) = default;
};

} // namespace nuvlo
