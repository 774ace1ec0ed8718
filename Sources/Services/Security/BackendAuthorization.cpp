#include "Services/Security/BackendAuthorization.h"

#include <algorithm>
#include <string>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/url/parse.hpp>

#include "Platform/Network/HttpRequest.h"
#include "Platform/Network/URLAddress.h"
#include "Services/Security/BackendCredentialStore.h"

namespace nuvlo {

namespace {

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

} // namespace

// Read as the transport reads the address it connects to, so that the port compared is the
// port used.
bool BackendAuthorization::isBackendURL(std::string_view text, std::int64_t backendPort)
{
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed)
        return false;
    const auto& url = *parsed;
    if (!isOneOf(boost::algorithm::to_lower_copy(std::string(url.scheme())), {"http", "ws"}) || url.has_userinfo())
        return false;
    const auto address = net::URLAddress::of(url);
    return address && address->isLoopback() && address->port.value_or(80) == backendPort;
}

void BackendAuthorization::authorize(net::HttpRequest& hop, std::optional<std::int64_t> trustedPort,
                                     BackendCredentialStore& credentials)
{
    if (!trustedPort || !isBackendURL(hop.url, *trustedPort)) {
        hop.headers.remove(tokenHeader);
        return;
    }
    if (hop.headers.contains(tokenHeader))
        return;
    if (const auto current = credentials.currentCredentials())
        hop.headers.set(tokenHeader, current->hostToken);
}

net::HttpRequest BackendAuthorization::authorizedRequest(std::string_view url, std::optional<std::int64_t> trustedPort,
                                                         BackendCredentialStore& credentials)
{
    net::HttpRequest request;
    request.url = std::string(url);
    request.timeout = std::chrono::seconds(60);
    authorize(request, trustedPort, credentials);
    return request;
}

} // namespace nuvlo
