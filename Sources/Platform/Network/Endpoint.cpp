#include "Platform/Network/Endpoint.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {

Endpoint Endpoint::parse(const std::string& url, std::string_view scheme)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !equalsIgnoringCase(parsed->scheme(), scheme) || parsed->encoded_host_address().empty())
        throw NetworkError(NetworkFailure::invalidURL, "unsupported URL");
    Endpoint endpoint;
    endpoint.host = parsed->host_address();
    endpoint.secure = equalsIgnoringCase(scheme, "https") || equalsIgnoringCase(scheme, "wss");
    endpoint.port = parsed->has_port() ? std::string(parsed->port()) : std::string(endpoint.secure ? "443" : "80");
    endpoint.hostHeader = std::string(parsed->encoded_host_and_port());
    endpoint.target = std::string(parsed->encoded_target());
    if (endpoint.target.empty() || endpoint.target.front() != '/')
        endpoint.target.insert(0, "/");
    return endpoint;
}

} // namespace nuvlo::net
