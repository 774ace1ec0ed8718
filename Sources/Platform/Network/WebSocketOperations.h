// The network-thread side of WebSocketTask's calls, declared without Beast so the task's own file
// stays light. Each call carries a WebSocketCall, through which the caller's cancellation reaches
// the stage the call is in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::net::detail {

using WebSocketImpl = std::shared_ptr<WebSocketTask::Impl>;

// One caller's call, on the network thread.
class WebSocketCall {
public:
    // What cancelling does at the stage the call is in now; empty once the call is past it.
    void onCancel(std::function<void()> action) { onCancel_ = std::move(action); }
    void cancel();
    bool cancelled() const { return cancelled_; }
    // Throws the cancelled error once the caller gave up.
    void throwIfCancelled() const;

private:
    std::function<void()> onCancel_;
    bool cancelled_ = false;
};

WebSocketImpl makeWebSocket(std::string url, WebSocketOptions options);
boost::asio::any_io_executor networkOf(const WebSocketImpl& impl);
// Ends the connection; pending and later calls fail with cancelled. Network thread.
void cancelWebSocket(const WebSocketImpl& impl);
// The sub-protocol chosen at the upgrade. Any thread.
std::string chosenProtocol(const WebSocketImpl& impl);
std::size_t unreadBytes(const WebSocketImpl& impl);

boost::asio::awaitable<void> openOnNetwork(WebSocketImpl impl);
boost::asio::awaitable<void> sendOnNetwork(WebSocketImpl impl, bool binary, std::shared_ptr<const std::string> data,
                                           std::shared_ptr<WebSocketCall> call);
// The same in call order without a caller waiting, from any thread; `completion` (may be empty)
// gets the failure on the network thread.
void sendWithoutWaiting(const WebSocketImpl& impl, bool binary, std::shared_ptr<const std::string> data,
                        WebSocketTask::SendCompletion completion);
// Any thread, before every other call is posted to the network thread: frames sent later go
// behind that call.
void closeHandOver(const WebSocketImpl& impl);
boost::asio::awaitable<void> pingOnNetwork(WebSocketImpl impl, std::shared_ptr<WebSocketCall> call);
boost::asio::awaitable<void> closeOnNetwork(WebSocketImpl impl, int code, std::string reason,
                                            std::shared_ptr<WebSocketCall> call);
// The next received message, and the reader's share of the read-ahead bound given back. Consumer side.
boost::asio::awaitable<WebSocketMessage> receiveMessage(WebSocketImpl impl);

} // namespace nuvlo::net::detail
