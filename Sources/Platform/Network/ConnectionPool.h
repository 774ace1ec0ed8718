// The session's kept-alive connections, a few per host and port. Network thread only. A session
// may outlive the runtime it first ran on (the process's shared client across the runtimes of a
// test run): its connections are closed when that runtime's network thread stops, since they
// cannot be used or even destroyed once their context is gone.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nuvlo::net {

class HttpConnection;

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    static constexpr std::size_t kPerHost = 4;

    // A kept connection to `key` that the peer has not closed meanwhile, or null.
    std::shared_ptr<HttpConnection> take(const std::string& key);
    // Kept when it is reusable and there is room; closed otherwise.
    void give(std::shared_ptr<HttpConnection> connection);
    void closeAll();

private:
    std::map<std::string, std::vector<std::shared_ptr<HttpConnection>>> idle_;
    // Its closing is due at the current runtime's network shutdown.
    bool closesAtShutdown_ = false;
};

} // namespace nuvlo::net
