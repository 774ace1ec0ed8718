#include "Platform/Network/URLAddress.h"

#include <charconv>
#include <string_view>

#include <boost/url/grammar/ci_string.hpp>

namespace nuvlo::net {

namespace {

std::optional<std::uint16_t> tcpPort(std::string_view digits)
{
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    return std::uint16_t(port);
}

// Boost.URL 1.81 ends an IPv4 host or a port at its last digit and takes what follows for a
// path: "http://127.0.0.1%2Eevil.example/" gets the host 127.0.0.1 there, where RFC 3986 reads
// the remote name 127.0.0.1.evil.example, and "http://127.0.0.1:80x/" the port 80. After an
// authority read to its end, the path is empty or starts with "/".
bool authorityEndsAsWritten(const boost::urls::url_view& url)
{
    const auto path = url.encoded_path();
    return path.empty() || path.front() == '/';
}

} // namespace

std::optional<URLAddress> URLAddress::of(const boost::urls::url_view& url)
{
    // An escape in the host gives two hosts: the decoded one the resolver reaches and the one
    // a reader of the text sees ("1%327.0.0.1" is 127.0.0.1 to the one, a name to the other).
    const std::string_view host = url.encoded_host();
    if (!url.has_authority() || host.empty() || host.find('%') != std::string_view::npos || !authorityEndsAsWritten(url))
        return std::nullopt;
    URLAddress address{std::string(url.encoded_host_address()), std::nullopt};
    if (url.has_port()) {
        address.port = tcpPort(url.port());
        if (!address.port)
            return std::nullopt;
    }
    return address;
}

bool URLAddress::isLoopback() const
{
    return host == "127.0.0.1" || boost::urls::grammar::ci_is_equal(host, "localhost") || host == "::1";
}

} // namespace nuvlo::net
