// The session's kept-alive connections, a few per host and port. Network thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nuvlo::net {

class HttpConnection;

class ConnectionPool {
public:
    static constexpr std::size_t kPerHost = 4;

    // A kept connection to `key` that the peer has not closed meanwhile, or null.
    std::shared_ptr<HttpConnection> take(const std::string& key);
    // Kept when it is reusable and there is room; closed otherwise.
    void give(std::shared_ptr<HttpConnection> connection);
    void closeAll();

private:
    std::map<std::string, std::vector<std::shared_ptr<HttpConnection>>> idle_;
};

} // namespace nuvlo::net
