#include "Services/EventSocket/SocketMessage.h"

namespace nuvlo {

std::optional<std::string> SocketMessage::string(const boost::json::object& message, std::string_view key)
{
    if (const auto* value = message.if_contains(key); value && value->is_string())
        return std::string(value->get_string());
    return std::nullopt;
}

std::optional<std::string> SocketMessage::nonEmptyString(const boost::json::object& message, std::string_view key)
{
    auto text = string(message, key);
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace nuvlo
