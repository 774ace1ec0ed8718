#include "Services/Security/BackendAuthorization.h"

#include <algorithm>
#include <charconv>
#include <string>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/url/parse.hpp>

#include "Platform/Network/HttpRequest.h"
#include "Services/Security/BackendCredentialStore.h"

namespace nuvlo {

namespace {

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

} // namespace

bool BackendAuthorization::isBackendURL(std::string_view text, std::int64_t backendPort)
{
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed || !parsed->has_scheme())
        return false;
    const auto& url = *parsed;
    if (!isOneOf(boost::algorithm::to_lower_copy(std::string(url.scheme())), {"http", "ws"}))
        return false;
    if (!url.has_authority() || url.has_userinfo())
        return false;
    const std::string host = boost::algorithm::trim_copy_if(boost::algorithm::to_lower_copy(url.host()),
                                                            boost::algorithm::is_any_of("[]"));
    if (!isOneOf(host, {"127.0.0.1", "localhost", "::1"}))
        return false;
    if (!url.has_port() || url.port().empty())
        return backendPort == 80;
    const std::string_view digits = url.port();
    std::int64_t port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return ec == std::errc() && end == digits.data() + digits.size() && port == backendPort;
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
