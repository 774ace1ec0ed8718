#include "Support/LoopbackURL.h"

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/parse.hpp>

#include "Platform/Network/URLAddress.h"

namespace nuvlo {

bool isLoopbackBackendURL(std::string_view text)
{
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed)
        return false;
    const auto& url = *parsed;
    const auto address = net::URLAddress::of(url);
    if (!address)
        return false;
    const bool loopback = boost::urls::grammar::ci_is_equal(address->host, "localhost") || address->host == "127.0.0.1";
    return url.scheme() == "http" && loopback && address->port && !url.has_userinfo()
        && (url.encoded_path().empty() || url.encoded_path() == "/") && !url.has_query() && !url.has_fragment();
}

} // namespace nuvlo
