// The DevTools protocol over the project's WebSocket task: commands answered by id, events
// delivered to subscribers on the main executor, sessions of attached targets named per message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Headless/OneShot.h"
#include "Platform/Runtime/EventSubject.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::testing {

struct DevToolsEvent {
    std::string method;
    boost::json::object params;
    std::string sessionId;
};

class DevToolsConnection : public std::enable_shared_from_this<DevToolsConnection> {
public:
    // Connects, then reads on the main executor until the connection ends.
    static boost::asio::awaitable<std::shared_ptr<DevToolsConnection>> connect(std::string url);
    ~DevToolsConnection();

    // The command's result; a protocol error or the connection's end throws std::runtime_error.
    boost::asio::awaitable<boost::json::object> call(std::string method, boost::json::object params = {},
                                                     std::string sessionId = {});

    runtime::EventSubject<DevToolsEvent>& events() { return events_; }
    void close();

private:
    explicit DevToolsConnection(std::shared_ptr<net::WebSocketTask> socket);
    static boost::asio::awaitable<void> read(std::weak_ptr<DevToolsConnection> weak,
                                             std::shared_ptr<net::WebSocketTask> socket);
    void dispatch(const std::string& text);
    void failAll(const std::string& reason);

    using Answer = platform::headless::OneShot<boost::json::object>;

    std::shared_ptr<net::WebSocketTask> socket_;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, std::shared_ptr<Answer>> pending_;
    runtime::EventSubject<DevToolsEvent> events_;
};

} // namespace nuvlo::testing
