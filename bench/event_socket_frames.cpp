// Event-socket frames over loopback, three ways on the same frames (a mix of agent-task
// streaming and conversation tokens): (a) received through WebSocketTask on the main executor
// and parsed, the floor of the client's path; (b) through WebSocketService, delivered as typed
// events to a subscriber; (c) a bare Beast read loop that only parses. b/a is the service's
// share of the floor; c shows how far the whole path is from the socket itself. The floors count
// the frames that parsed and fail the benchmark unless every one did.
#include <benchmark/benchmark.h>

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/BackendClientTest.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace nuvlo;

constexpr int framesPerConnection = 20000;

std::vector<std::string> frameMix()
{
    std::vector<std::string> frames;
    for (int i = 0; i < framesPerConnection; ++i) {
        if (i % 2 == 0)
            frames.push_back(R"({"event_type":"agent_task_streaming","operation":"draft","token":"word)" + std::to_string(i)
                             + R"( ","partial_result":"The quick brown fox jumps over the lazy dog","stage":"generating"})");
        else
            frames.push_back(R"({"event_type":"conversation_token","conversation_id":"c-42","token":" next)"
                             + std::to_string(i) + R"(","index":)" + std::to_string(i) + "}");
    }
    return frames;
}

// A WebSocket peer on 127.0.0.1 that sends the frames to every connection, then waits for its close.
class FrameServer {
public:
    FrameServer()
        : frames_(frameMix())
    {
        acceptor_.open(tcp::v4());
        acceptor_.set_option(tcp::acceptor::reuse_address(true));
        acceptor_.bind({asio::ip::make_address_v4("127.0.0.1"), 0});
        acceptor_.listen();
        asio::co_spawn(context_, accept(), asio::detached);
        thread_ = std::thread([this] { context_.run(); });
    }
    ~FrameServer()
    {
        context_.stop();
        thread_.join();
    }

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::awaitable<void> accept()
    {
        while (true) {
            auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
            asio::co_spawn(context_, serve(std::move(socket)), asio::detached);
        }
    }

    asio::awaitable<void> serve(tcp::socket socket)
    {
        websocket::stream<beast::tcp_stream> ws(std::move(socket));
        try {
            co_await ws.async_accept(asio::use_awaitable);
            ws.text(true);
            for (const auto& frame : frames_)
                co_await ws.async_write(asio::buffer(frame), asio::use_awaitable);
            beast::flat_buffer sink;
            while (true)
                co_await ws.async_read(sink, asio::use_awaitable);
        } catch (const std::exception&) {
        }
    }

    std::vector<std::string> frames_;
    asio::io_context context_{1};
    tcp::acceptor acceptor_{context_};
    std::thread thread_;
};

FrameServer& server()
{
    static FrameServer instance;
    return instance;
}

std::string socketURL() { return "ws://127.0.0.1:" + std::to_string(server().port()) + "/ws"; }

void runMain(runtime::Runtime& runtime, const std::function<bool()>& done)
{
    auto& context = runtime.mainContext();
    while (!done()) {
        context.restart();
        context.run_for(std::chrono::milliseconds(5));
    }
}

struct FrameCounts {
    int received = 0;
    std::int64_t parsed = 0;
};

void requireEveryFrameParsed(benchmark::State& state, std::int64_t parsed)
{
    const auto expected = state.iterations() * framesPerConnection;
    if (parsed != expected)
        state.SkipWithError((std::to_string(parsed) + " of " + std::to_string(expected) + " frames parsed").c_str());
}

asio::awaitable<void> receiveAndParse(std::shared_ptr<net::WebSocketTask> task, FrameCounts* counts)
{
    co_await task->connect();
    for (int i = 0; i < framesPerConnection; ++i) {
        auto frame = co_await task->receive();
        counts->parsed += json::tryParse(frame.data).has_value();
        ++counts->received;
    }
    task->cancel();
}

void floorThroughWebSocketTask(benchmark::State& state)
{
    runtime::Runtime runtime(std::make_shared<runtime::SystemClock>());
    runtime.install();
    std::int64_t parsed = 0;
    for (auto _ : state) {
        FrameCounts counts;
        asio::co_spawn(runtime.mainExecutor(), receiveAndParse(net::WebSocketTask::create(socketURL()), &counts),
                       asio::detached);
        runMain(runtime, [&] { return counts.received == framesPerConnection; });
        parsed += counts.parsed;
    }
    requireEveryFrameParsed(state, parsed);
    state.SetItemsProcessed(state.iterations() * framesPerConnection);
    runtime.shutdownWorkers();
    runtime.uninstall();
}
BENCHMARK(floorThroughWebSocketTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// The service reaches the file system, the log and the alerts through the platform environment, so
// one is installed as the application's launch does.
std::unique_ptr<platform::headless::HeadlessPlatform> installedPlatform(const std::filesystem::path& home)
{
    auto headless = std::make_unique<platform::headless::HeadlessPlatform>(
        platform::headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR)
                                                          / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>());
    platform::installEnvironment(headless->environment());
    return headless;
}

void typedEventsThroughWebSocketService(benchmark::State& state)
{
    runtime::Runtime runtime(std::make_shared<runtime::SystemClock>());
    runtime.install();
    nuvlo::testing::TemporaryDirectory home;
    auto headless = installedPlatform(home.path());
    auto credentials = std::make_shared<BackendCredentialStore>(
        headless->fileSystem, BackendCredentialStore::credentialsFile(home.path()), std::uint32_t(::getuid()),
        std::make_shared<RefusedFileLog>(platform::SystemLogger(headless->systemLog, "com.nuvlo.client", "BackendCredentialStore")));
    {
        APIClient client(nuvlo::testing::clientConfiguration(
                             home.path(), {"NuvloClient", "--backend-url", "http://127.0.0.1:" + std::to_string(server().port())},
                             headless->fileSystem, credentials, headless->systemLog, headless->alerts),
                         false);
        for (auto _ : state) {
            auto service = std::make_shared<WebSocketService>(client);
            int delivered = 0;
            auto subscription = service->eventSubject.subscribe([&](const WebSocketEvent& event) {
                if (event.kind == WebSocketEvent::Kind::agentTaskProgress || event.kind == WebSocketEvent::Kind::conversationEvent)
                    ++delivered;
            });
            service->connect();
            runMain(runtime, [&] { return delivered == framesPerConnection; });
        }
    }
    // Work the platform posted runs before the platform goes.
    runMain(runtime, [] { return true; });
    platform::resetEnvironment();
    headless.reset();
    state.SetItemsProcessed(state.iterations() * framesPerConnection);
    runtime.shutdownWorkers();
    runtime.uninstall();
}
BENCHMARK(typedEventsThroughWebSocketService)->Unit(benchmark::kMillisecond)->UseRealTime();

void bareBeastReadLoop(benchmark::State& state)
{
    std::int64_t parsed = 0;
    for (auto _ : state) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::make_address_v4("127.0.0.1"), server().port()});
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.handshake("127.0.0.1", "/ws");
        beast::flat_buffer buffer;
        for (int i = 0; i < framesPerConnection; ++i) {
            ws.read(buffer);
            parsed += json::tryParse(beast::buffers_to_string(buffer.data())).has_value();
            buffer.consume(buffer.size());
        }
        beast::error_code ignored;
        ws.next_layer().close(ignored);
    }
    requireEveryFrameParsed(state, parsed);
    state.SetItemsProcessed(state.iterations() * framesPerConnection);
}
BENCHMARK(bareBeastReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
