#include "Platform/Network/ConnectionPool.h"

#include "Platform/Network/HttpConnection.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

namespace {

using Connections = std::vector<std::shared_ptr<HttpConnection>>;

void closeEach(std::map<std::string, Connections>& idle)
{
    for (auto& [key, connections] : idle)
        for (auto& connection : connections)
            connection->close();
    idle.clear();
}

} // namespace

std::shared_ptr<HttpConnection> ConnectionPool::take(runtime::Runtime& runtime, const std::string& key)
{
    std::lock_guard lock(mutex_);
    auto kept = kept_.find(&runtime);
    if (kept == kept_.end())
        return nullptr;
    auto found = kept->second.idle.find(key);
    if (found == kept->second.idle.end())
        return nullptr;
    auto& connections = found->second;
    // The most recently used first: the one least likely to have been closed by an idle time-out.
    while (!connections.empty()) {
        auto connection = std::move(connections.back());
        connections.pop_back();
        if (!connection->peerClosedWhileIdle()) {
            connection->reused = true;
            return connection;
        }
        connection->close();
    }
    kept->second.idle.erase(found);
    return nullptr;
}

void ConnectionPool::give(runtime::Runtime& runtime, std::shared_ptr<HttpConnection> connection)
{
    if (!connection->reusable() || !keep(runtime, connection))
        connection->close();
}

bool ConnectionPool::keep(runtime::Runtime& runtime, std::shared_ptr<HttpConnection>& connection)
{
    std::unique_lock lock(mutex_);
    if (!kept_.contains(&runtime)) {
        // Registered outside the lock, which the release takes. A runtime ends on the thread that
        // runs its network handlers, so it cannot end between here and the entry below.
        lock.unlock();
        auto atEnd = runtime.atEnd([weak = weak_from_this(), key = &runtime] {
            if (auto pool = weak.lock())
                pool->release(key);
        });
        if (!atEnd)
            return false;
        lock.lock();
        kept_[&runtime].atEnd = std::move(*atEnd);
    }
    auto& connections = kept_[&runtime].idle[connection->poolKey()];
    if (connections.size() >= kPerHost)
        return false;
    connections.push_back(std::move(connection));
    return true;
}

void ConnectionPool::release(const runtime::Runtime* runtime)
{
    Kept ended;
    {
        std::lock_guard lock(mutex_);
        auto kept = kept_.find(runtime);
        if (kept == kept_.end())
            return;
        ended = std::move(kept->second);
        kept_.erase(kept);
    }
    closeEach(ended.idle);
}

} // namespace nuvlo::net
