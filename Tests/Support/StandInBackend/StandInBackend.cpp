#include "Support/StandInBackend/StandInBackend.h"

#include <future>
#include <stdexcept>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

template <typename Token>
auto waitOn(runtime::Clock& clock, runtime::TimePoint deadline, asio::any_io_executor executor,
            std::atomic<std::size_t>& pending, Token&& token)
{
    return asio::async_initiate<Token, void(boost::system::error_code)>(
        [&clock, &pending, deadline, executor](auto handler) {
            clock.asyncWaitUntil(deadline, executor, runtime::WaitHandler(std::move(handler)));
            ++pending;
        },
        token);
}

template <typename Record>
void trim(Record& records, std::size_t limit, std::size_t* first = nullptr)
{
    while (limit > 0 && records.size() > limit) {
        records.erase(records.begin());
        if (first)
            ++*first;
    }
}

} // namespace

StandInBackend::Impl::Impl(std::shared_ptr<runtime::Clock> c)
    : clock(std::move(c))
{
    listen();
}

void StandInBackend::Impl::onServerThread(const std::function<void()>& work)
{
    if (!thread.joinable() || context.get_executor().running_in_this_thread()) {
        work();
        return;
    }
    std::promise<void> done;
    asio::post(context, [&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void StandInBackend::Impl::listen()
{
    acceptor.open(tcp::v4());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind({asio::ip::make_address_v4("127.0.0.1"), port});
    acceptor.listen();
    asio::co_spawn(context, acceptLoop(this), asio::detached);
}

void StandInBackend::Impl::stop()
{
    asio::post(context, [this] {
        // Pending clock waits hold handlers bound to this context: cancel them while it exists.
        for (const auto& pause : pauses)
            pause->signal.emit(asio::cancellation_type::all);
        pauses.clear();
        acceptor.close();
        context.stop();
    });
    if (thread.joinable())
        thread.join();
}

ScriptedAnswer StandInBackend::Impl::answerFor(RecordedRequest& request)
{
    std::unique_lock lock(mutex);
    auto match = routes.find(request);
    ScriptedAnswer answer;
    if (match && match->answer) {
        answer = std::move(*match->answer);
    } else if (match) {
        lock.unlock(); // the handler may read the records
        answer = match->handler(request);
        lock.lock();
    } else if (auto backendAnswer = backend ? backend->answer(request) : std::nullopt) {
        answer = std::move(*backendAnswer);
    } else if (const auto fallback = unmatched) {
        lock.unlock();
        answer = fallback(request);
        lock.lock();
    } else {
        answer = ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
    }
    routes.addCrossOriginHeaders(request, answer);
    return answer;
}

std::optional<WebSocketScript> StandInBackend::Impl::socketScriptFor(const std::string& path) const
{
    std::lock_guard lock(mutex);
    if (auto found = socketScripts.find(path); found != socketScripts.end())
        return found->second;
    if (backend && path == "/ws") {
        WebSocketScript script;
        script.echo = false;
        return script;
    }
    return std::nullopt;
}

void StandInBackend::Impl::record(RecordedRequest request)
{
    std::lock_guard lock(mutex);
    ++requestTotal;
    requests.push_back(std::move(request));
    trim(requests, recordLimit);
}

std::size_t StandInBackend::Impl::recordSocket(RecordedSocket socket)
{
    std::lock_guard lock(mutex);
    sockets.push_back(std::move(socket));
    const auto index = firstSocket + sockets.size() - 1;
    trim(sockets, recordLimit, &firstSocket);
    return index;
}

void StandInBackend::Impl::changeSocket(std::size_t index, const std::function<void(RecordedSocket&)>& change)
{
    std::lock_guard lock(mutex);
    if (index >= firstSocket)
        change(sockets[index - firstSocket]);
}

void StandInBackend::Impl::recordFrame(std::size_t index, RecordedFrame frame)
{
    std::lock_guard lock(mutex);
    if (index < firstSocket)
        return;
    auto& frames = sockets[index - firstSocket].frames;
    frames.push_back(std::move(frame));
    trim(frames, recordLimit);
}

void StandInBackend::Impl::countDropped()
{
    std::lock_guard lock(mutex);
    ++dropped;
}

std::size_t StandInBackend::Impl::openReceipt()
{
    std::lock_guard lock(mutex);
    received.emplace_back();
    const auto index = firstReceived + received.size() - 1;
    trim(received, recordLimit, &firstReceived);
    return index;
}

void StandInBackend::Impl::receive(std::size_t receipt, std::string_view bytes)
{
    std::lock_guard lock(mutex);
    if (receipt >= firstReceived)
        received[receipt - firstReceived].append(bytes);
}

std::size_t StandInBackend::Impl::openConnection(std::function<void()> close)
{
    const auto id = nextConnection++;
    closers.emplace(id, std::move(close));
    return id;
}

void StandInBackend::Impl::connectionEnded(std::size_t id) { closers.erase(id); }

asio::awaitable<bool> StandInBackend::Impl::pauseFor(runtime::Duration duration, std::shared_ptr<PeerWatch> watch)
{
    if (watch && watch->gone)
        co_return false;
    if (duration <= runtime::Duration::zero())
        co_return true;
    auto pause = std::make_shared<Pause>();
    pauses.insert(pause);
    if (watch)
        watch->pause = pause;
    auto [ec] = co_await waitOn(*clock, clock->now() + duration, context.get_executor(), pending,
                                asio::bind_cancellation_slot(pause->signal.slot(), asio::as_tuple(asio::use_awaitable)));
    --pending;
    pauses.erase(pause);
    co_return !ec && !(watch && watch->gone);
}

StandInBackend::StandInBackend(std::shared_ptr<runtime::Clock> clock)
    : impl_(std::make_unique<Impl>(clock ? std::move(clock) : runtime::Runtime::current().sharedClock()))
{
    impl_->thread = std::thread([impl = impl_.get()] { impl->context.run(); });
}

StandInBackend::~StandInBackend() { impl_->stop(); }

std::uint16_t StandInBackend::port() const { return impl_->port; }

std::string StandInBackend::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

std::string StandInBackend::wsURL(std::string_view path) const
{
    return "ws://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void StandInBackend::script(std::string method, std::string path, std::vector<ScriptedAnswer> answers)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routes.script(std::move(method), std::move(path), std::move(answers));
}

void StandInBackend::scriptOnce(std::string method, std::string path, std::vector<ScriptedAnswer> answers)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routes.scriptOnce(std::move(method), std::move(path), std::move(answers));
}

void StandInBackend::handle(std::string method, std::string path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routes.handle(std::move(method), std::move(path), std::move(handler));
}

void StandInBackend::answerUnmatched(Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->unmatched = std::move(handler);
}

void StandInBackend::allowCrossOrigin(std::string path, std::vector<std::string> origins)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routes.allowCrossOrigin(std::move(path), std::move(origins));
}

void StandInBackend::scriptWebSocket(std::string path, WebSocketScript script)
{
    std::lock_guard lock(impl_->mutex);
    impl_->socketScripts[std::move(path)] = std::move(script);
}

void StandInBackend::serveBackendRoutes(std::function<void()> onShutdown)
{
    std::lock_guard lock(impl_->mutex);
    impl_->backend = std::make_unique<BackendRoutes>(std::move(onShutdown));
}

void StandInBackend::seedSettings(const std::string& path, const std::string& json)
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->backend)
        throw std::logic_error("seedSettings needs serveBackendRoutes first");
    impl_->backend->seed(path, json);
}

std::optional<std::string> StandInBackend::settings(const std::string& path) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->backend ? impl_->backend->resource(path) : std::nullopt;
}

void StandInBackend::keepRecentRecords(std::size_t limit)
{
    std::lock_guard lock(impl_->mutex);
    impl_->recordLimit = limit;
    trim(impl_->requests, limit);
    trim(impl_->sockets, limit, &impl_->firstSocket);
    trim(impl_->received, limit, &impl_->firstReceived);
}

std::vector<RecordedRequest> StandInBackend::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return {impl_->requests.begin(), impl_->requests.end()};
}

std::vector<RecordedRequest> StandInBackend::requestsTo(const std::string& path) const
{
    std::vector<RecordedRequest> found;
    for (auto& request : requests())
        if (request.path == path)
            found.push_back(request);
    return found;
}

std::size_t StandInBackend::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requestTotal;
}

std::vector<std::string> StandInBackend::receivedBytes() const
{
    std::lock_guard lock(impl_->mutex);
    return {impl_->received.begin(), impl_->received.end()};
}

std::vector<RecordedSocket> StandInBackend::sockets() const
{
    std::lock_guard lock(impl_->mutex);
    return {impl_->sockets.begin(), impl_->sockets.end()};
}

std::size_t StandInBackend::connectionCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

std::size_t StandInBackend::pendingDelays() const { return impl_->pending.load(); }

std::size_t StandInBackend::droppedByClient() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->dropped;
}

void StandInBackend::sendToSockets(ScriptedFrame frame)
{
    asio::post(impl_->context, [impl = impl_.get(), frame = std::move(frame)] { sendToEverySocket(*impl, frame); });
}

void StandInBackend::closeSockets(int code, std::string reason)
{
    asio::post(impl_->context, [impl = impl_.get(), code, reason = std::move(reason)] { closeEverySocket(*impl, code, reason); });
}

void StandInBackend::dropConnections()
{
    impl_->onServerThread([impl = impl_.get()] {
        auto closers = std::move(impl->closers);
        impl->closers.clear();
        for (auto& [id, close] : closers)
            close();
    });
}

void StandInBackend::stopListening()
{
    impl_->onServerThread([impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
    });
}

void StandInBackend::resumeListening()
{
    impl_->onServerThread([impl = impl_.get()] {
        if (!impl->acceptor.is_open())
            impl->listen();
    });
}

} // namespace nuvlo::testing
