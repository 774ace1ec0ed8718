#include "Services/EventSocket/ConnectionSecretRequest.h"

#include <boost/url/parse.hpp>

#include "Services/EventSocket/SocketMessage.h"
#include "Support/LinkPolicy.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

std::optional<std::string> trimmedNonEmpty(const boost::json::object& message, std::string_view key)
{
    auto text = SocketMessage::string(message, key);
    if (!text)
        return std::nullopt;
    auto trimmed = std::string(trimmingWhiteSpace(*text));
    return trimmed.empty() ? std::nullopt : std::optional(std::move(trimmed));
}

// The host of an https address without user information; none for any other text.
std::optional<std::string> httpsHost(const std::string& address)
{
    if (!LinkPolicy::allows(LinkPolicy::Rule::secureWeb, address))
        return std::nullopt;
    return boost::urls::parse_uri(address)->host();
}

std::vector<std::string> stringElements(const boost::json::object& message, std::string_view key)
{
    std::vector<std::string> names;
    if (const auto* list = message.if_contains(key); list && list->is_array())
        for (const auto& element : list->get_array())
            if (element.is_string())
                names.emplace_back(element.get_string());
    return names;
}

} // namespace

std::optional<ConnectionSecretRequest> ConnectionSecretRequest::parse(const boost::json::object& message)
{
    auto requestId = SocketMessage::nonEmptyString(message, "request_id");
    if (!requestId)
        return std::nullopt;
    auto serverUrl = SocketMessage::string(message, "server_url");
    const auto host = serverUrl ? httpsHost(*serverUrl) : std::nullopt;
    if (!host)
        return std::nullopt;
    return ConnectionSecretRequest{.requestId = std::move(*requestId),
                                   .serverUrl = std::move(*serverUrl),
                                   .friendlyName = trimmedNonEmpty(message, "friendly_name").value_or(*host),
                                   .description = trimmedNonEmpty(message, "description"),
                                   .existingNames = stringElements(message, "existing_names"),
                                   .alreadyConnectedAs = SocketMessage::nonEmptyString(message, "already_connected_as")};
}

} // namespace nuvlo
