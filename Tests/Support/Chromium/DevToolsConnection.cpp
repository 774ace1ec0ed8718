#include "Support/Chromium/DevToolsConnection.h"

#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::testing {

boost::asio::awaitable<std::shared_ptr<DevToolsConnection>> DevToolsConnection::connect(std::string url)
{
    auto socket = net::WebSocketTask::create(std::move(url));
    co_await socket->connect();
    auto connection = std::shared_ptr<DevToolsConnection>(new DevToolsConnection(socket));
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), read(connection, socket), boost::asio::detached);
    co_return connection;
}

DevToolsConnection::DevToolsConnection(std::shared_ptr<net::WebSocketTask> socket)
    : socket_(std::move(socket))
{
}

DevToolsConnection::~DevToolsConnection() { close(); }

void DevToolsConnection::close()
{
    socket_->cancel();
    failAll("the DevTools connection was closed");
}

boost::asio::awaitable<void> DevToolsConnection::read(std::weak_ptr<DevToolsConnection> weak,
                                                      std::shared_ptr<net::WebSocketTask> socket)
{
    std::string reason;
    try {
        while (true) {
            auto message = co_await socket->receive();
            auto self = weak.lock();
            if (!self)
                co_return;
            self->dispatch(message.data);
        }
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (auto self = weak.lock())
        self->failAll("the DevTools connection ended: " + reason);
}

void DevToolsConnection::dispatch(const std::string& text)
{
    const auto message = boost::json::parse(text).as_object();
    if (const auto* id = message.if_contains("id")) {
        auto found = pending_.find(id->to_number<std::int64_t>());
        if (found == pending_.end())
            return;
        auto answer = found->second;
        pending_.erase(found);
        if (const auto* error = message.if_contains("error"))
            answer->fail(std::make_exception_ptr(std::runtime_error("DevTools error: " + json::write(*error))));
        else
            answer->set(message.at("result").as_object());
        return;
    }
    const auto* session = message.if_contains("sessionId");
    const auto* params = message.if_contains("params");
    events_.send(DevToolsEvent{std::string(message.at("method").as_string()),
                               params ? params->as_object() : boost::json::object{},
                               session ? std::string(session->as_string()) : std::string()});
}

void DevToolsConnection::failAll(const std::string& reason)
{
    auto pending = std::exchange(pending_, {});
    for (auto& [id, answer] : pending)
        answer->fail(std::make_exception_ptr(std::runtime_error(reason)));
}

boost::asio::awaitable<boost::json::object> DevToolsConnection::call(std::string method, boost::json::object params,
                                                                     std::string sessionId)
{
    const auto id = nextId_++;
    boost::json::object message;
    message["id"] = id;
    message["method"] = method;
    message["params"] = std::move(params);
    if (!sessionId.empty())
        message["sessionId"] = sessionId;
    auto answer = std::make_shared<Answer>();
    pending_.emplace(id, answer);
    auto socket = socket_;
    co_await socket->sendText(json::write(message));
    co_return co_await answer->wait();
}

} // namespace nuvlo::testing
