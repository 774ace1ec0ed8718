#include "Platform/Network/ConnectionPool.h"

#include <utility>

#include "Platform/Network/HttpConnection.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

std::shared_ptr<HttpConnection> ConnectionPool::take(const std::string& key)
{
    auto found = idle_.find(key);
    if (found == idle_.end())
        return nullptr;
    auto& kept = found->second;
    // The most recently used first: the one least likely to have been closed by an idle time-out.
    while (!kept.empty()) {
        auto connection = std::move(kept.back());
        kept.pop_back();
        if (!connection->peerClosedWhileIdle()) {
            connection->reused = true;
            return connection;
        }
        connection->close();
    }
    idle_.erase(found);
    return nullptr;
}

void ConnectionPool::give(std::shared_ptr<HttpConnection> connection)
{
    auto& kept = idle_[connection->poolKey()];
    if (!connection->reusable() || kept.size() >= kPerHost) {
        connection->close();
        return;
    }
    kept.push_back(std::move(connection));
    if (std::exchange(closesAtShutdown_, true))
        return;
    runtime::Runtime::current().atNetworkShutdown([weak = weak_from_this()] {
        if (auto pool = weak.lock())
            pool->closeAll();
    });
}

void ConnectionPool::closeAll()
{
    for (auto& [key, kept] : idle_)
        for (auto& connection : kept)
            connection->close();
    idle_.clear();
    closesAtShutdown_ = false;
}

} // namespace nuvlo::net
