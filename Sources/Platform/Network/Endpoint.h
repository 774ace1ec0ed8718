// Where a request goes: what the resolver, the Host header and the request line need.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo::net {

struct Endpoint {
    std::string host;        // for the resolver, IPv6 without brackets
    std::string port;
    std::string hostHeader;  // host and port as written in the URL
    std::string target;      // path and query
    bool secure = false;     // https or wss: TLS, port 443 unless given

    // Throws NetworkError(invalidURL) unless `url` is absolute with the scheme `scheme` and a host.
    static Endpoint parse(const std::string& url, std::string_view scheme);
};

} // namespace nuvlo::net
