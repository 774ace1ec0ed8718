#include "Services/Security/BackendCredentials.h"

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"
#include "Support/BackendToken.h"

namespace nuvlo {

namespace {

bool isVersionOne(const boost::json::value& version)
{
    // Booleans and texts are refused although they convert.
    return json::integerValue<std::int64_t>(version) == 1;
}

} // namespace

std::optional<BackendCredentials> BackendCredentials::parse(std::string_view data)
{
    const auto parsed = json::tryParse(data);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    if (!object)
        return std::nullopt;
    const auto* version = object->if_contains("version");
    const auto* host = object->if_contains("host_token");
    const auto* webview = object->if_contains("webview_token");
    if (!version || !isVersionOne(*version) || !host || !host->is_string() || !webview || !webview->is_string())
        return std::nullopt;
    const std::string_view hostToken = host->get_string();
    const std::string_view webviewToken = webview->get_string();
    if (!BackendToken::isValid(hostToken) || !BackendToken::isValid(webviewToken) || hostToken == webviewToken)
        return std::nullopt;
    return BackendCredentials{std::string(hostToken), std::string(webviewToken)};
}

} // namespace nuvlo
