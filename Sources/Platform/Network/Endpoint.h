// Where a request goes: what the resolver, the Host header and the request line need.
#pragma once

#include <mutex>
#include <optional>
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

    // The last origin parsed and its endpoint. Any thread.
    class Memo;
};

class Endpoint::Memo {
public:
    // As parse(url, scheme), the same endpoint and the same failure; a URL of the origin held
    // here has only its path and query parsed, since the authority costs most and a client
    // speaks to one backend.
    Endpoint parse(const std::string& url, std::string_view scheme);

private:
    std::mutex mutex_;
    std::string origin_;  // "scheme://authority" as written
    std::string scheme_;
    std::optional<Endpoint> endpoint_;
};

} // namespace nuvlo::net
