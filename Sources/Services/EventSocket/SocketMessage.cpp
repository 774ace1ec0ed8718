#include "Services/EventSocket/SocketMessage.h"

#include "Platform/JSON/StringMember.h"

namespace nuvlo {

std::optional<std::string> SocketMessage::string(const boost::json::object& message, std::string_view key)
{
    return json::stringMember(message, key);
}

std::optional<std::string> SocketMessage::nonEmptyString(const boost::json::object& message, std::string_view key)
{
    auto text = string(message, key);
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace nuvlo
