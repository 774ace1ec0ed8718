#include "Support/LinkPolicy.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/parse.hpp>

#include "Platform/Network/URLAddress.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"

namespace nuvlo {

namespace {

using boost::urls::grammar::ci_is_equal;

bool schemeIsOneOf(const boost::urls::url_view& url, std::initializer_list<std::string_view> schemes, bool anyCase)
{
    return std::ranges::any_of(schemes, [&](std::string_view scheme) {
        return anyCase ? ci_is_equal(url.scheme(), scheme) : url.scheme() == scheme;
    });
}

// The host and port the system will reach, and no user name or password that could make one
// host read as another.
std::optional<net::URLAddress> hostAlone(const boost::urls::url_view& url)
{
    if (url.has_userinfo())
        return std::nullopt;
    return net::URLAddress::of(url);
}

bool isSecureWeb(const boost::urls::url_view& url)
{
    return schemeIsOneOf(url, {"https"}, true) && hostAlone(url);
}

bool isLoopbackWeb(const boost::urls::url_view& url)
{
    const auto address = hostAlone(url);
    return schemeIsOneOf(url, {"http"}, true) && address && address->isLoopback();
}

} // namespace

bool LinkPolicy::allows(Rule rule, std::string_view address)
{
    const auto parsed = boost::urls::parse_uri(address);
    if (!parsed)
        return false;
    const auto& url = *parsed;
    switch (rule) {
    case Rule::secureWeb:
        return isSecureWeb(url);
    case Rule::secureWebOrLoopback:
        return isSecureWeb(url) || isLoopbackWeb(url);
    case Rule::web:
        return schemeIsOneOf(url, {"http", "https"}, true) && hostAlone(url);
    case Rule::webOrMail:
        return schemeIsOneOf(url, {"http", "https", "mailto"}, true);
    case Rule::webAsWritten:
        return schemeIsOneOf(url, {"http", "https"}, false);
    }
    return false;
}

bool LinkPolicy::open(Rule rule, const std::string& address, platform::Workspace& workspace)
{
    return allows(rule, address) && workspace.openURL(address);
}

bool LinkPolicy::open(Rule rule, const std::string& address)
{
    return open(rule, address, *platform::environment().workspace);
}

} // namespace nuvlo
