#include "Support/LoopbackURL.h"

#include <charconv>

#include <boost/url/grammar/ci_string.hpp>
#include <boost/url/parse.hpp>

namespace nuvlo {

namespace {

bool isTCPPort(std::string_view digits)
{
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return ec == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535;
}

} // namespace

bool isLoopbackBackendURL(std::string_view text)
{
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed)
        return false;
    const auto& url = *parsed;
    using boost::urls::grammar::ci_is_equal;
    const auto host = url.encoded_host();
    const bool loopback = ci_is_equal(host, "localhost") || host == "127.0.0.1";
    return url.scheme() == "http" && loopback && url.has_port() && isTCPPort(url.port()) && !url.has_userinfo()
        && (url.encoded_path().empty() || url.encoded_path() == "/") && !url.has_query() && !url.has_fragment();
}

} // namespace nuvlo
