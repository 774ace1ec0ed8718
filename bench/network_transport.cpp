// The HTTP session and the WebSocket task beside raw Beast clients, against the same stand-in
// backend on 127.0.0.1. Compare items_per_second of each pair:
//   HttpSessionGet / RawBeastKeptAliveGet (and RawBeastNewConnectionGet, the old way),
//   HttpSessionGet / RawBeastKeptAliveAcrossThreads (the same two thread hops per request as the
//   session: the caller waits on its own context while the I/O runs on a network thread),
//   HttpSessionGet / RawBeastKeptAliveAwaitedAcrossThreads (the same hops, awaited through Asio's
//   own coroutine bridge, the async model the session is built on),
//   WebSocketTaskReceive/<size> / RawBeastReadLoop/<size>.
// The raw clients count what they got (answers with status 200, bytes read) and fail the
// benchmark when it falls short, so a floor that does less work cannot pass for a fast one.
#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <thread>

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"
#include "FixedIterations.h"
#include "HandlersUntil.h"

namespace {

using namespace nuvlo;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr int kRequestsPerIteration = 200;
// Enough frames per connection that opening it does not count; the stand-in holds them all.
int framesPerConnection(std::int64_t frameBytes) { return int(std::min<std::int64_t>(20000, (32 << 20) / frameBytes)); }

struct Backend {
    Backend()
    {
        standIn.script("GET", "/health", {nuvlo::testing::ScriptedAnswer::json(200, R"({"status":"healthy"})")});
    }
    nuvlo::testing::RuntimeTestEnvironment env;
    nuvlo::testing::StandInBackend standIn;
};

asio::awaitable<void> getMany(net::HttpSession& session, std::string url, int count)
{
    for (int i = 0; i < count; ++i) {
        net::HttpRequest request;
        request.url = url;
        auto response = co_await session.send(std::move(request));
        benchmark::DoNotOptimize(response.body.data());
    }
}

void HttpSessionGet(benchmark::State& state)
{
    Backend backend;
    net::HttpSession session;
    const auto url = backend.standIn.url("/health");
    for (auto _ : state) {
        nuvlo::testing::StartedTask<void> task(getMany(session, url, kRequestsPerIteration));
        if (!bench::runHandlersUntil(backend.env, [&task] { return task.done(); }) || task.failed())
            state.SkipWithError("request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
    state.counters["connections"] = double(backend.standIn.connectionCount());
}
BENCHMARK(HttpSessionGet)->UseRealTime()->Apply(nuvlo::bench::iterationsFromEnvironment);

bool isHealthy(const http::response<http::string_body>& response)
{
    return response.result() == http::status::ok && !response.body().empty();
}

void requireEveryAnswer(benchmark::State& state, std::int64_t answered)
{
    const auto expected = state.iterations() * kRequestsPerIteration;
    if (answered != expected)
        state.SkipWithError((std::to_string(answered) + " of " + std::to_string(expected) + " answered").c_str());
}

http::request<http::string_body> healthRequest(const std::string& host)
{
    http::request<http::string_body> request(http::verb::get, "/health", 11);
    request.set(http::field::host, host);
    request.set(http::field::user_agent, "bench");
    return request;
}

void RawBeastKeptAliveGet(benchmark::State& state)
{
    Backend backend;
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), backend.standIn.port()));
    beast::flat_buffer buffer;
    const auto request = healthRequest("127.0.0.1:" + std::to_string(backend.standIn.port()));
    std::int64_t answered = 0;
    for (auto _ : state)
        for (int i = 0; i < kRequestsPerIteration; ++i) {
            http::write(socket, request);
            http::response<http::string_body> response;
            http::read(socket, buffer, response);
            answered += isHealthy(response);
        }
    requireEveryAnswer(state, answered);
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}
BENCHMARK(RawBeastKeptAliveGet)->UseRealTime();

// One request at a time, each handed to the network thread and its answer handed back. Each
// request is built afresh, as the session builds every request it is given.
struct CrossThreadClient {
    asio::io_context& caller;
    tcp::socket& socket;
    const std::string& host;
    http::request<http::string_body> request;
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    int left = 0;
    std::int64_t answered = 0;

    void next()
    {
        if (left-- == 0)
            return caller.stop();
        asio::post(socket.get_executor(), [this] {
            request = healthRequest(host);
            http::async_write(socket, request, [this](beast::error_code, std::size_t) {
                response = {};
                http::async_read(socket, buffer, response, [this](beast::error_code error, std::size_t) {
                    answered += !error && isHealthy(response);
                    asio::post(caller, [this] { next(); });
                });
            });
        });
    }
};

// A raw client's network thread and its kept-alive connection to the stand-in.
struct RawNetworkThread {
    RawNetworkThread()
    {
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), backend.standIn.port()));
    }
    ~RawNetworkThread()
    {
        asio::post(network, [this] { socket.close(); });
        keepRunning.reset();
        thread.join();
    }

    Backend backend;
    asio::io_context network;
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning = asio::make_work_guard(network);
    tcp::socket socket{network};
    const std::string host = "127.0.0.1:" + std::to_string(backend.standIn.port());
    std::thread thread{[this] { network.run(); }};
};

void RawBeastKeptAliveAcrossThreads(benchmark::State& state)
{
    RawNetworkThread raw;
    asio::io_context caller;
    std::int64_t answered = 0;
    for (auto _ : state) {
        CrossThreadClient client{caller, raw.socket, raw.host, {}, {}, {}, kRequestsPerIteration};
        caller.restart();
        asio::post(caller, [&client] { client.next(); });
        auto keepWaiting = asio::make_work_guard(caller);
        caller.run();
        answered += client.answered;
    }
    requireEveryAnswer(state, answered);
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}
BENCHMARK(RawBeastKeptAliveAcrossThreads)->UseRealTime()->Apply(nuvlo::bench::iterationsFromEnvironment);

// The same hops in the async model the session is built on: the caller awaits each request in a
// coroutine, and the request runs as a coroutine on the network thread, through Asio's own bridge
// (co_spawn awaited with use_awaitable). What this adds to the callback floor above is the
// library's cost of that model, which the session cannot do without.
asio::awaitable<http::response<http::string_body>> exchangeOnNetwork(tcp::socket& socket, beast::flat_buffer& buffer,
                                                                     const std::string& host)
{
    const auto request = healthRequest(host);
    co_await http::async_write(socket, request, asio::use_awaitable);
    http::response<http::string_body> response;
    co_await http::async_read(socket, buffer, response, asio::use_awaitable);
    co_return response;
}

asio::awaitable<void> awaitEach(tcp::socket& socket, const std::string& host, std::int64_t& answered)
{
    beast::flat_buffer buffer;
    for (int i = 0; i < kRequestsPerIteration; ++i) {
        auto response = co_await asio::co_spawn(socket.get_executor(), exchangeOnNetwork(socket, buffer, host),
                                                asio::use_awaitable);
        answered += isHealthy(response);
    }
}

void RawBeastKeptAliveAwaitedAcrossThreads(benchmark::State& state)
{
    RawNetworkThread raw;
    asio::io_context caller;
    std::int64_t answered = 0;
    for (auto _ : state) {
        caller.restart();
        asio::co_spawn(caller, awaitEach(raw.socket, raw.host, answered), asio::detached);
        caller.run();
    }
    requireEveryAnswer(state, answered);
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}
BENCHMARK(RawBeastKeptAliveAwaitedAcrossThreads)->UseRealTime()->Apply(nuvlo::bench::iterationsFromEnvironment);

void RawBeastNewConnectionGet(benchmark::State& state)
{
    Backend backend;
    asio::io_context io;
    tcp::resolver resolver(io);
    const auto port = std::to_string(backend.standIn.port());
    const auto request = healthRequest("localhost:" + port);
    std::int64_t answered = 0;
    for (auto _ : state)
        for (int i = 0; i < kRequestsPerIteration; ++i) {
            tcp::socket socket(io);
            asio::connect(socket, resolver.resolve("localhost", port));
            http::write(socket, request);
            beast::flat_buffer buffer;
            http::response<http::string_body> response;
            http::read(socket, buffer, response);
            answered += isHealthy(response);
        }
    requireEveryAnswer(state, answered);
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}
BENCHMARK(RawBeastNewConnectionGet)->UseRealTime();

// A binary frame as a server sends it (unmasked), for a payload below 64 KiB.
std::string binaryFrame(std::size_t payloadBytes)
{
    std::string frame(1, '\x82');
    if (payloadBytes < 126)
        frame += char(payloadBytes);
    else
        frame += {char(126), char(payloadBytes >> 8), char(payloadBytes & 0xff)};
    return frame + std::string(payloadBytes, 'x');
}

// The connection's frames in writes of up to 16 KiB (one frame a write when larger), which the peer
// hands the socket faster than the client takes them: a read hardly ever waits for the peer, so each
// finds as much ready, run after run, for the task and its floor alike. Written one by one, small
// frames left the peer behind the client (both ran at its pace), and how many a read found hung on
// when the kernel woke which thread; larger writes slowed the kernel's side of the 16 KiB pair.
nuvlo::testing::WebSocketScript flood(std::size_t frameBytes)
{
    constexpr std::size_t kWriteBytes = 16 * 1024;
    nuvlo::testing::WebSocketScript script;
    script.echo = false;
    const auto frame = binaryFrame(frameBytes);
    const int perWrite = int(std::max<std::size_t>(1, kWriteBytes / frame.size()));
    for (int left = framesPerConnection(std::int64_t(frameBytes)); left > 0; left -= perWrite) {
        std::string frames;
        for (int i = std::min(left, perWrite); i > 0; --i)
            frames += frame;
        script.frames.push_back(nuvlo::testing::ScriptedFrame{true, std::move(frames), {}, true});
    }
    return script;
}

asio::awaitable<void> receiveAll(std::string url, int count)
{
    auto task = net::WebSocketTask::create(std::move(url));
    co_await task->connect();
    for (int i = 0; i < count; ++i) {
        auto message = co_await task->receive();
        benchmark::DoNotOptimize(message.data.data());
    }
    task->cancel();
}

void WebSocketTaskReceive(benchmark::State& state)
{
    Backend backend;
    backend.standIn.scriptWebSocket("/ws", flood(std::size_t(state.range(0))));
    const auto url = backend.standIn.wsURL("/ws");
    const int frames = framesPerConnection(state.range(0));
    for (auto _ : state) {
        nuvlo::testing::StartedTask<void> task(receiveAll(url, frames));
        if (!bench::runHandlersUntil(backend.env, [&task] { return task.done(); }, std::chrono::seconds(60))
            || task.failed())
            state.SkipWithError("receive failed");
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * frames * state.range(0));
}
BENCHMARK(WebSocketTaskReceive)->Arg(100)->Arg(16 * 1024)->UseRealTime()
    ->Apply(nuvlo::bench::iterationsFromEnvironment);

void RawBeastReadLoop(benchmark::State& state)
{
    Backend backend;
    backend.standIn.scriptWebSocket("/ws", flood(std::size_t(state.range(0))));
    asio::io_context io;
    const int frames = framesPerConnection(state.range(0));
    std::int64_t bytesRead = 0;
    for (auto _ : state) {
        beast::websocket::stream<tcp::socket> ws(io);
        ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), backend.standIn.port()));
        ws.handshake("127.0.0.1", "/ws");
        beast::flat_buffer buffer;
        for (int i = 0; i < frames; ++i) {
            buffer.clear();
            bytesRead += std::int64_t(ws.read(buffer));
        }
    }
    const auto expected = state.iterations() * frames * state.range(0);
    if (bytesRead != expected)
        state.SkipWithError((std::to_string(bytesRead) + " of " + std::to_string(expected) + " bytes read").c_str());
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * frames * state.range(0));
}
BENCHMARK(RawBeastReadLoop)->Arg(100)->Arg(16 * 1024)->UseRealTime()->Apply(nuvlo::bench::iterationsFromEnvironment);

} // namespace

BENCHMARK_MAIN();
