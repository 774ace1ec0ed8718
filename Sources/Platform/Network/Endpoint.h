// Where a request goes: what the resolver, the Host header and the request line need.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace nuvlo::net {

struct Endpoint {
    std::string host;        // for the resolver, IPv6 without brackets
    std::string port;        // decimal, 1-65535
    std::string hostHeader;  // host and port as written in the URL
    std::string target;      // path and query
    bool secure = false;     // https or wss: TLS, port 443 unless given
    std::string poolKey;     // kept connections are shared by every endpoint with this key

    // Throws NetworkError(invalidURL) unless `url` is absolute with the scheme `scheme` and has
    // an address (URLAddress).
    static Endpoint parse(const std::string& url, std::string_view scheme);

    // The last URL parsed and its endpoint. Any thread.
    class Memo;
};

class Endpoint::Memo {
public:
    // As parse(url, scheme), the same endpoint and the same failure. The URL held here is not
    // parsed again, and one of its origin has only its path and query parsed, since the authority
    // costs most and a client speaks to one backend, often asking the same thing again.
    std::shared_ptr<const Endpoint> parse(const std::string& url, std::string_view scheme);

private:
    std::mutex mutex_;
    std::string url_;
    std::string origin_;  // "scheme://authority" as written
    std::string scheme_;
    std::shared_ptr<const Endpoint> endpoint_;
};

} // namespace nuvlo::net
