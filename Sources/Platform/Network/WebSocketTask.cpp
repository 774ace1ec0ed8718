#include "Platform/Network/WebSocketTask.h"

#include <boost/asio/post.hpp>

#include "Platform/Network/NetworkCall.h"
#include "Platform/Network/WebSocketOperations.h"

namespace nuvlo::net {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

using Call = std::shared_ptr<detail::WebSocketCall>;

// Named, not a temporary: g++ 12 destroys a capturing lambda temporary of a co_await twice.
std::function<void()> cancelling(const Call& call)
{
    return [call] { call->cancel(); };
}

// Every call to the network thread closes the open hand-over first, so that no frame sent after
// the call passes it.
template <typename Work>
auto runBehindSentFrames(const detail::WebSocketImpl& impl, Work work, std::function<void()> onCancel)
{
    detail::closeHandOver(impl);
    return detail::runOnNetwork(detail::networkOf(impl), std::move(work), std::move(onCancel));
}

} // namespace

WebSocketTask::WebSocketTask(std::shared_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

std::shared_ptr<WebSocketTask> WebSocketTask::create(std::string url, WebSocketOptions options)
{
    return std::shared_ptr<WebSocketTask>(new WebSocketTask(detail::makeWebSocket(std::move(url), std::move(options))));
}

WebSocketTask::~WebSocketTask() { cancel(); }

awaitable<void> WebSocketTask::connect()
{
    auto impl = impl_;
    std::function<void()> onCancel = [impl] { detail::cancelWebSocket(impl); };
    co_await runBehindSentFrames(impl, detail::openOnNetwork(impl), std::move(onCancel));
}

std::string WebSocketTask::protocol() const { return detail::chosenProtocol(impl_); }

std::size_t WebSocketTask::unreadBytes() const { return detail::unreadBytes(impl_); }

awaitable<void> WebSocketTask::sendText(std::string text)
{
    auto call = std::make_shared<detail::WebSocketCall>();
    auto data = std::make_shared<const std::string>(std::move(text));
    co_await runBehindSentFrames(impl_, detail::sendOnNetwork(impl_, false, std::move(data), call), cancelling(call));
}

awaitable<void> WebSocketTask::sendBinary(std::string bytes)
{
    auto call = std::make_shared<detail::WebSocketCall>();
    auto data = std::make_shared<const std::string>(std::move(bytes));
    co_await runBehindSentFrames(impl_, detail::sendOnNetwork(impl_, true, std::move(data), call), cancelling(call));
}

void WebSocketTask::send(WebSocketMessage::Kind kind, std::shared_ptr<const std::string> data, SendCompletion completion)
{
    detail::sendWithoutWaiting(impl_, kind == WebSocketMessage::Kind::binary, std::move(data), std::move(completion));
}

awaitable<void> WebSocketTask::ping()
{
    auto call = std::make_shared<detail::WebSocketCall>();
    co_await runBehindSentFrames(impl_, detail::pingOnNetwork(impl_, call), cancelling(call));
}

awaitable<void> WebSocketTask::close(int code, std::string reason)
{
    auto call = std::make_shared<detail::WebSocketCall>();
    co_await runBehindSentFrames(impl_, detail::closeOnNetwork(impl_, code, std::move(reason), call), cancelling(call));
}

awaitable<WebSocketMessage> WebSocketTask::receive() { co_return co_await detail::receiveMessage(impl_); }

void WebSocketTask::cancel()
{
    detail::closeHandOver(impl_);
    asio::post(detail::networkOf(impl_), [impl = impl_] { detail::cancelWebSocket(impl); });
}

} // namespace nuvlo::net
