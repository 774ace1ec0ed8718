#include "Platform/Network/URLOrigin.h"

#include <cstdint>

#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>

#include "Platform/Network/HttpHeaders.h"

namespace nuvlo::net {

namespace {

std::uint16_t originPort(const boost::urls::url_view& url)
{
    return url.has_port() ? url.port_number() : boost::urls::default_port(url.scheme_id());
}

} // namespace

bool sameOrigin(const boost::urls::url_view& a, const boost::urls::url_view& b)
{
    return equalsIgnoringCase(a.scheme(), b.scheme()) && equalsIgnoringCase(a.encoded_host(), b.encoded_host())
        && originPort(a) == originPort(b);
}

bool sameOrigin(std::string_view a, std::string_view b)
{
    const auto first = boost::urls::parse_absolute_uri(a);
    const auto second = boost::urls::parse_absolute_uri(b);
    return first && second && sameOrigin(*first, *second);
}

} // namespace nuvlo::net
