// The session's kept-alive connections, a few per host and port, apart for each runtime: a
// connection lives on its runtime's network thread, so it is kept only while that runtime runs
// and is closed and dropped as the runtime ends, never reused by the next one. Network threads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::runtime {
class Runtime;
}

namespace nuvlo::net {

class HttpConnection;

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    static constexpr std::size_t kPerHost = 4;

    // A connection to `key` kept for `runtime` that the peer has not closed meanwhile, or null.
    std::shared_ptr<HttpConnection> take(runtime::Runtime& runtime, const std::string& key);
    // Kept for `runtime` when it is reusable, there is room and the runtime still runs; closed otherwise.
    void give(runtime::Runtime& runtime, std::shared_ptr<HttpConnection> connection);

private:
    struct Kept {
        std::map<std::string, std::vector<std::shared_ptr<HttpConnection>>> idle;
        runtime::Subscription atEnd;
    };

    bool keep(runtime::Runtime& runtime, std::shared_ptr<HttpConnection>& connection);
    // Closes and drops what is kept for an ending runtime.
    void release(const runtime::Runtime* runtime);

    std::mutex mutex_;
    std::map<const runtime::Runtime*, Kept> kept_;
};

} // namespace nuvlo::net
