#include "Support/StandInBackend/StandInBackend.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Support/StandInBackend/BackendRoutes.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using tcp = asio::ip::tcp;

namespace {

constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kBodyLimit = std::size_t(256) << 20;
// A hang lasts until the client goes away; this only bounds the clock wait behind it.
constexpr auto kHangBound = std::chrono::hours(24 * 365);

struct Pause {
    asio::cancellation_signal signal;
};

// Set while an answer waits, so a client that goes away ends the wait at once.
struct PeerWatch {
    bool gone = false;
    std::weak_ptr<Pause> pause;
};

struct Outgoing {
    enum class Kind { frame, close, drop };
    Kind kind = Kind::frame;
    bool binary = false;
    std::string data;
    int code = 1000;
};

struct SocketSession {
    explicit SocketSession(beast::tcp_stream stream)
        : ws(std::move(stream))
    {
    }

    websocket::stream<beast::tcp_stream> ws;
    std::size_t index = 0;
    std::deque<Outgoing> queue;
    bool writing = false;
    bool ended = false;
};

std::string routeKey(std::string_view method, std::string_view path)
{
    return std::string(method) + " " + std::string(path);
}

RecordedRequest recordOf(const http::request<http::string_body>& message, std::string raw)
{
    RecordedRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.path = request.target.substr(0, request.target.find('?'));
    for (const auto& field : message)
        request.headers.add(std::string(field.name_string()), std::string(field.value()));
    request.body = message.body();
    request.raw = std::move(raw);
    return request;
}

std::vector<std::string> offeredProtocols(std::string_view header)
{
    std::vector<std::string> protocols;
    while (!header.empty()) {
        auto comma = header.find(',');
        auto item = header.substr(0, comma);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        protocols.emplace_back(item);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    }
    return protocols;
}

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

} // namespace

struct StandInBackend::Impl {
    explicit Impl(std::shared_ptr<runtime::Clock> c)
        : clock(std::move(c))
    {
        acceptor.open(tcp::v4());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind({asio::ip::make_address_v4("127.0.0.1"), 0});
        acceptor.listen();
        port = acceptor.local_endpoint().port();
    }

    std::shared_ptr<runtime::Clock> clock;
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
    std::thread thread;
    std::atomic<std::size_t> pending{0};

    mutable std::mutex mutex;
    std::map<std::string, std::deque<ScriptedAnswer>> routes;
    std::map<std::string, WebSocketScript> socketScripts;
    std::unique_ptr<BackendRoutes> backend;
    std::vector<RecordedRequest> requests;
    std::vector<RecordedSocket> sockets;
    std::size_t connections = 0;
    std::size_t dropped = 0;

    // The server thread's own.
    std::set<std::shared_ptr<Pause>> pauses;
    std::vector<std::weak_ptr<SocketSession>> sessions;
    std::vector<std::shared_ptr<SocketSession>> silentSessions;  // held open without a reader

    void stop()
    {
        asio::post(context, [this] {
            // Pending clock waits hold handlers bound to this context: cancel them while it exists.
            for (const auto& pause : pauses)
                pause->signal.emit(asio::cancellation_type::all);
            pauses.clear();
            silentSessions.clear();
            acceptor.close();
            context.stop();
        });
        if (thread.joinable())
            thread.join();
    }

    ScriptedAnswer answerFor(const RecordedRequest& request)
    {
        std::lock_guard lock(mutex);
        for (const auto& key : {routeKey(request.method, request.path), routeKey("", request.path)}) {
            auto found = routes.find(key);
            if (found == routes.end())
                continue;
            auto& answers = found->second;
            ScriptedAnswer answer = answers.front();
            if (answers.size() > 1)
                answers.pop_front();
            return answer;
        }
        if (backend)
            if (auto answer = backend->answer(request))
                return *answer;
        return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
    }

    std::optional<WebSocketScript> socketScriptFor(const std::string& path) const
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

    void record(RecordedRequest request)
    {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
    }

    template <typename Change>
    void changeSocket(std::size_t index, Change change)
    {
        std::lock_guard lock(mutex);
        change(sockets[index]);
    }

    void countDropped()
    {
        std::lock_guard lock(mutex);
        ++dropped;
    }

    // True when the time passed, false when the client went away or the stand-in stopped.
    awaitable<bool> pauseFor(runtime::Duration duration, std::shared_ptr<PeerWatch> watch)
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
                                    asio::bind_cancellation_slot(pause->signal.slot(), tuple));
        --pending;
        pauses.erase(pause);
        co_return !ec && !(watch && watch->gone);
    }
};

namespace {

using Impl = StandInBackend::Impl;

awaitable<bool> readRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                            http::request_parser<http::string_body>& parser, std::string& raw)
{
    while (!parser.is_done()) {
        bool needMore = buffer.size() == 0;
        if (!needMore) {
            beast::error_code ec;
            auto used = parser.put(buffer.data(), ec);
            raw.append(static_cast<const char*>(buffer.data().data()), used);
            buffer.consume(used);
            if (ec == http::error::need_more)
                needMore = true;
            else if (ec)
                co_return false;
        }
        if (needMore && !parser.is_done()) {
            auto [ec, n] = co_await stream.async_read_some(buffer.prepare(64 * 1024), tuple);
            if (ec)
                co_return false;
            buffer.commit(n);
        }
    }
    co_return true;
}

awaitable<void> watchPeer(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<PeerWatch> watch)
{
    std::array<char, 4096> sink{};
    while (true) {
        auto [ec, n] = co_await stream->async_read_some(asio::buffer(sink), tuple);
        if (ec)
            break;
    }
    watch->gone = true;
    if (auto pause = watch->pause.lock())
        pause->signal.emit(asio::cancellation_type::all);
}

template <typename Message>
void applyHead(Message& message, const ScriptedAnswer& answer)
{
    message.version(11);
    message.result(unsigned(answer.status));
    for (const auto& [name, value] : answer.headers.fields())
        message.set(name, value);
}

awaitable<void> writePieces(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                            std::shared_ptr<PeerWatch> watch)
{
    http::response<http::empty_body> head;
    applyHead(head, answer);
    head.chunked(true);
    head.keep_alive(false);
    http::response_serializer<http::empty_body> serializer(head);
    auto [headError, headBytes] = co_await http::async_write_header(*stream, serializer, tuple);
    bool whole = !headError;
    for (std::size_t i = 0; whole && i < answer.pieces.size(); ++i) {
        whole = i == 0 || co_await impl->pauseFor(answer.pieceDelay, watch);
        if (whole) {
            auto [ec, n] = co_await asio::async_write(*stream, http::make_chunk(asio::buffer(answer.pieces[i])), tuple);
            whole = !ec;
        }
    }
    if (!whole) {
        impl->countDropped();
        co_return;
    }
    co_await asio::async_write(*stream, http::make_chunk_last(), tuple);
}

// Writes the answer; true when the connection can carry the next request.
awaitable<bool> perform(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                        bool keepAlive)
{
    using Mode = ScriptedAnswer::Mode;
    const bool waits = answer.delay > runtime::Duration::zero() || answer.mode == Mode::hang || !answer.pieces.empty();
    std::shared_ptr<PeerWatch> watch;
    if (waits) {
        watch = std::make_shared<PeerWatch>();
        asio::co_spawn(impl->context, watchPeer(stream, watch), asio::detached);
    }
    if (!co_await impl->pauseFor(answer.delay, watch)) {
        impl->countDropped();
        co_return false;
    }
    switch (answer.mode) {
    case Mode::hang:
        co_await impl->pauseFor(kHangBound, watch);
        impl->countDropped();
        co_return false;
    case Mode::drop:
        co_return false;
    case Mode::garbage:
        co_await asio::async_write(*stream, asio::buffer(answer.garbage), tuple);
        co_return false;
    case Mode::answer:
        break;
    }
    if (!answer.pieces.empty()) {
        co_await writePieces(impl, stream, answer, watch);
        co_return false;
    }
    http::response<http::string_body> response;
    applyHead(response, answer);
    response.body() = answer.body;
    response.keep_alive(keepAlive && !waits);
    response.prepare_payload();
    auto [ec, n] = co_await http::async_write(*stream, response, tuple);
    co_return !ec && keepAlive && !waits;
}

void enqueue(const std::shared_ptr<SocketSession>& session, Outgoing item);

awaitable<void> writeLoop(std::shared_ptr<SocketSession> session)
{
    while (!session->queue.empty() && !session->ended) {
        auto item = std::move(session->queue.front());
        session->queue.pop_front();
        beast::error_code ec;
        if (item.kind == Outgoing::Kind::frame) {
            session->ws.binary(item.binary);
            std::tie(ec, std::ignore) = co_await session->ws.async_write(asio::buffer(item.data), tuple);
        } else if (item.kind == Outgoing::Kind::close) {
            std::tie(ec) = co_await session->ws.async_close(static_cast<websocket::close_code>(item.code), tuple);
        } else {
            auto& socket = beast::get_lowest_layer(session->ws).socket();
            socket.shutdown(tcp::socket::shutdown_both, ec);
            socket.close(ec);
            session->ended = true;
        }
        if (ec)
            session->ended = true;
    }
    session->writing = false;
}

void enqueue(const std::shared_ptr<SocketSession>& session, Outgoing item)
{
    session->queue.push_back(std::move(item));
    if (session->writing)
        return;
    session->writing = true;
    asio::co_spawn(session->ws.get_executor(), writeLoop(session), asio::detached);
}

awaitable<void> playScript(Impl* impl, std::shared_ptr<SocketSession> session, WebSocketScript script)
{
    for (auto& frame : script.frames) {
        if (!co_await impl->pauseFor(frame.delay, nullptr))
            co_return;
        enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, std::move(frame.data)});
    }
    if (script.closeCode)
        enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, *script.closeCode});
    else if (script.dropAfterFrames)
        enqueue(session, Outgoing{Outgoing::Kind::drop, false, {}, 0});
}

awaitable<void> readFrames(Impl* impl, std::shared_ptr<SocketSession> session, bool echo)
{
    while (true) {
        beast::flat_buffer buffer;
        auto [ec, n] = co_await session->ws.async_read(buffer, tuple);
        if (ec) {
            std::optional<int> code;
            if (ec == websocket::error::closed)
                code = session->ws.reason().code;
            session->ended = true;
            impl->changeSocket(session->index, [code](RecordedSocket& socket) {
                socket.open = false;
                socket.closeCode = code;
            });
            co_return;
        }
        RecordedFrame frame{!session->ws.got_text(), beast::buffers_to_string(buffer.data())};
        impl->changeSocket(session->index, [frame](RecordedSocket& socket) { socket.frames.push_back(frame); });
        if (echo)
            enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, frame.data});
    }
}

awaitable<void> refuseUpgrade(beast::tcp_stream& stream, int status)
{
    http::response<http::string_body> response;
    response.version(11);
    response.result(unsigned(status));
    response.keep_alive(false);
    response.prepare_payload();
    co_await http::async_write(stream, response, tuple);
}

awaitable<void> serveSocket(Impl* impl, beast::tcp_stream stream, http::request<http::string_body> upgrade,
                            RecordedRequest record)
{
    auto script = impl->socketScriptFor(record.path);
    if (!script || script->rejectStatus) {
        co_await refuseUpgrade(stream, script ? script->rejectStatus : 404);
        co_return;
    }
    auto session = std::make_shared<SocketSession>(std::move(stream));
    auto& ws = session->ws;
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(),
                                                  false});
    ws.read_message_max(kBodyLimit);
    ws.auto_fragment(false);
    std::string chosen;
    for (const auto& offered : offeredProtocols(upgrade[http::field::sec_websocket_protocol]))
        if (!script->protocol.empty() && offered == script->protocol)
            chosen = offered;
    ws.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& response) {
        if (!chosen.empty())
            response.set(http::field::sec_websocket_protocol, chosen);
    }));
    {
        std::lock_guard lock(impl->mutex);
        session->index = impl->sockets.size();
        RecordedSocket socket;
        socket.upgrade = std::move(record);
        impl->sockets.push_back(std::move(socket));
    }
    auto [ec] = co_await ws.async_accept(upgrade, tuple);
    if (ec) {
        impl->changeSocket(session->index, [](RecordedSocket& socket) { socket.open = false; });
        co_return;
    }
    ws.control_callback([impl, index = session->index](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::ping)
            impl->changeSocket(index, [](RecordedSocket& socket) { ++socket.pings; });
    });
    impl->sessions.push_back(session);
    asio::co_spawn(impl->context, playScript(impl, session, *script), asio::detached);
    // A silent peer keeps its session, and so the connection, open without reading.
    if (script->silent)
        impl->silentSessions.push_back(session);
    else
        co_await readFrames(impl, session, script->echo);
}

awaitable<void> serve(Impl* impl, tcp::socket socket)
{
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    beast::flat_buffer buffer;
    while (true) {
        http::request_parser<http::string_body> parser;
        parser.eager(true);
        parser.body_limit(kBodyLimit);
        parser.header_limit(64 * 1024);
        std::string raw;
        if (!co_await readRequest(*stream, buffer, parser, raw))
            co_return;
        auto message = parser.release();
        auto request = recordOf(message, std::move(raw));
        if (websocket::is_upgrade(message)) {
            co_await serveSocket(impl, std::move(*stream), std::move(message), std::move(request));
            co_return;
        }
        impl->record(request);
        auto answer = impl->answerFor(request);
        const bool keepOpen = co_await perform(impl, stream, answer, message.keep_alive());
        if (answer.then)
            answer.then();
        if (!keepOpen) {
            stream->close();
            co_return;
        }
    }
}

awaitable<void> acceptLoop(Impl* impl)
{
    while (true) {
        auto [ec, socket] = co_await impl->acceptor.async_accept(tuple);
        if (ec)
            co_return;
        {
            std::lock_guard lock(impl->mutex);
            ++impl->connections;
        }
        asio::co_spawn(impl->context, serve(impl, std::move(socket)), asio::detached);
    }
}

} // namespace

StandInBackend::StandInBackend(std::shared_ptr<runtime::Clock> clock)
    : impl_(std::make_unique<Impl>(clock ? std::move(clock) : runtime::Runtime::current().sharedClock()))
{
    asio::co_spawn(impl_->context, acceptLoop(impl_.get()), asio::detached);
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
    impl_->routes[routeKey(method, path)] = std::deque<ScriptedAnswer>(answers.begin(), answers.end());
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

std::vector<RecordedRequest> StandInBackend::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t StandInBackend::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

std::vector<RecordedSocket> StandInBackend::sockets() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->sockets;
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
    asio::post(impl_->context, [impl = impl_.get(), frame = std::move(frame)] {
        for (const auto& weak : impl->sessions)
            if (auto session = weak.lock(); session && !session->ended)
                enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, frame.data});
    });
}

void StandInBackend::closeSockets(int code)
{
    asio::post(impl_->context, [impl = impl_.get(), code] {
        for (const auto& weak : impl->sessions)
            if (auto session = weak.lock(); session && !session->ended)
                enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, code});
    });
}

} // namespace nuvlo::testing
