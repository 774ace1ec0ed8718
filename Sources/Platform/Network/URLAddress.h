// A URL's host and port, read one way by everything that connects to a URL, hands it a secret or
// judges where it leads: as RFC 3986 reads them from the text as written, or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/url/url_view.hpp>

namespace nuvlo::net {

struct URLAddress {
    std::string host;                   // as written, IPv6 without brackets; never empty
    std::optional<std::uint16_t> port;  // when written: 1-65535

    // None unless `url` has an authority with a host, the host has no percent-escape, a written
    // port is decimal digits within 1-65535, and the path after the authority is empty or
    // starts with "/".
    static std::optional<URLAddress> of(const boost::urls::url_view& url);

    // 127.0.0.1, localhost in any case, or ::1.
    bool isLoopback() const;
};

} // namespace nuvlo::net
