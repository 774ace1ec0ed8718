#include "Platform/Network/Endpoint.h"

#include <algorithm>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/URLAddress.h"

namespace nuvlo::net {

namespace {

[[noreturn]] void unsupported() { throw NetworkError(NetworkFailure::invalidURL, "unsupported URL"); }

std::string targetOf(std::string_view encodedTarget)
{
    std::string target(encodedTarget);
    if (target.empty() || target.front() != '/')
        target.insert(0, "/");
    return target;
}

// "scheme://authority" as written, up to the path, query or fragment; empty without "://".
std::string_view originOf(std::string_view url)
{
    const auto authority = url.find("://");
    if (authority == std::string_view::npos)
        return {};
    return url.substr(0, std::min(url.find_first_of("/?#", authority + 3), url.size()));
}

} // namespace

Endpoint Endpoint::parse(const std::string& url, std::string_view scheme)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !equalsIgnoringCase(parsed->scheme(), scheme))
        unsupported();
    auto address = URLAddress::of(*parsed);
    if (!address)
        unsupported();
    Endpoint endpoint;
    endpoint.host = std::move(address->host);
    endpoint.secure = equalsIgnoringCase(scheme, "https") || equalsIgnoringCase(scheme, "wss");
    endpoint.port = std::to_string(address->port.value_or(endpoint.secure ? 443 : 80));
    endpoint.hostHeader = std::string(parsed->encoded_host_and_port());
    endpoint.target = targetOf(parsed->encoded_target());
    endpoint.poolKey = (endpoint.secure ? "https://" : "http://") + endpoint.host + ":" + endpoint.port;
    return endpoint;
}

// After the authority a URI has a path that is empty or starts with "/", then its query and
// fragment: a relative reference that does not start with "//" is that same grammar.
std::shared_ptr<const Endpoint> Endpoint::Memo::parse(const std::string& url, std::string_view scheme)
{
    std::string_view origin;
    std::shared_ptr<Endpoint> endpoint;
    {
        std::lock_guard lock(mutex_);
        const bool held = endpoint_ && scheme == scheme_;
        if (held && url == url_)
            return endpoint_;
        origin = originOf(url);
        const auto rest = std::string_view(url).substr(origin.size());
        if (held && !origin.empty() && origin == origin_ && !rest.starts_with("//")) {
            auto reference = boost::urls::parse_relative_ref(rest);
            if (!reference)
                unsupported();
            endpoint = std::make_shared<Endpoint>(*endpoint_);
            endpoint->target = targetOf(reference->encoded_target());
        }
    }
    if (!endpoint)
        endpoint = std::make_shared<Endpoint>(Endpoint::parse(url, scheme));
    std::lock_guard lock(mutex_);
    url_ = url;
    origin_ = std::string(origin);
    scheme_ = std::string(scheme);
    endpoint_ = endpoint;
    return endpoint;
}

} // namespace nuvlo::net
