#include "Platform/Network/HttpSession.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/NetworkCall.h"
#include "Platform/Network/TcpConnect.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;

namespace {

constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kHeaderLimit = 64 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

// What an exchange needs from the runtime, taken on the caller's side.
struct Context {
    HttpSession::RequestHook hook;
    int maxRedirects;
    std::shared_ptr<runtime::Clock> clock;
    asio::any_io_executor background;
    std::shared_ptr<ExchangeInterrupter> interrupter = std::make_shared<ExchangeInterrupter>();

    void armTimeOut(runtime::Duration timeout, const asio::any_io_executor& network) const
    {
        if (timeout > runtime::Duration::zero())
            interrupter->armTimeOut(*clock, clock->now() + timeout, network);
    }
};

struct Connection {
    explicit Connection(const asio::any_io_executor& executor)
        : stream(executor)
    {
    }

    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::response_parser<http::buffer_body> parser;
};

struct FinalHead {
    std::shared_ptr<Connection> connection;
    std::string url;
};

NetworkError unreadable(const std::string& path, int error)
{
    return NetworkError(NetworkFailure::bodyUnreadable, "Failed to read " + path + ": " + std::strerror(error));
}

// A body file is read whole before anything is sent, so a read failure never sends a cut body.
awaitable<std::string> readWholeFile(std::string path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw unreadable(path, errno);
    std::string bytes;
    int error = 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    std::vector<char> chunk(kReadChunk);
    while (!error) {
        auto n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0)
            break;
        if (n > 0)
            bytes.append(chunk.data(), std::size_t(n));
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error)
        throw unreadable(path, error);
    co_return bytes;
}

awaitable<void> loadBodyFile(HttpRequest& request, const Context& context)
{
    if (!request.bodyFile)
        co_return;
    request.body = co_await asio::co_spawn(context.background, readWholeFile(*request.bodyFile), asio::use_awaitable);
    request.bodyFile.reset();
}

http::request<http::string_body> makeMessage(const HttpRequest& hop, const Endpoint& endpoint)
{
    http::request<http::string_body> message;
    auto verb = http::string_to_verb(hop.method);
    if (verb == http::verb::unknown)
        message.method_string(hop.method);
    else
        message.method(verb);
    message.target(endpoint.target);
    message.version(11);
    if (!hop.headers.contains("Host"))
        message.set(http::field::host, endpoint.hostHeader);
    if (!hop.headers.contains("User-Agent"))
        message.set(http::field::user_agent, "NuvloClient");
    for (const auto& [name, value] : hop.headers.fields())
        message.insert(name, value);
    message.body() = hop.body;
    message.prepare_payload();
    return message;
}

awaitable<std::shared_ptr<Connection>> exchangeHead(const HttpRequest& hop, const Context& context,
                                                    std::uint64_t bodyLimit)
{
    auto endpoint = Endpoint::parse(hop.url, "http");
    auto connection = std::make_shared<Connection>(co_await asio::this_coro::executor);
    std::weak_ptr<Connection> weak = connection;
    context.interrupter->attach([weak] {
        if (auto connection = weak.lock())
            connection->stream.close();
    });
    co_await connectStream(connection->stream, endpoint, context.interrupter);

    auto message = makeMessage(hop, endpoint);
    auto [writeError, written] = co_await http::async_write(connection->stream, message, tuple);
    context.interrupter->check(writeError);

    auto& parser = connection->parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(bodyLimit);
    if (message.method() == http::verb::head)
        parser.skip(true);
    auto [readError, read] = co_await http::async_read_header(connection->stream, connection->buffer, parser, tuple);
    context.interrupter->check(readError);
    co_return connection;
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void redirect(HttpRequest& request, int status, std::string_view location)
{
    auto base = boost::urls::parse_uri(request.url);
    auto reference = boost::urls::parse_uri_reference(location);
    boost::urls::url next;
    if (!base || !reference || !boost::urls::resolve(*base, *reference, next))
        throw NetworkError(NetworkFailure::badResponse, "The redirect location is not a valid URL.");
    next.remove_fragment();
    request.url = std::string(next.buffer());
    const bool becomesGet = (status == 303 && !equalsIgnoringCase(request.method, "HEAD"))
        || ((status == 301 || status == 302) && equalsIgnoringCase(request.method, "POST"));
    if (becomesGet) {
        request.method = "GET";
        request.body.clear();
        request.headers.remove("Content-Type");
    }
}

// Every hop starts again from the caller's request (as redirected) and goes through the hook.
awaitable<FinalHead> followToFinalHead(HttpRequest request, const Context& context, std::uint64_t bodyLimit)
{
    for (int hops = 0;; ++hops) {
        HttpRequest hop = request;
        if (context.hook)
            context.hook(hop);
        auto connection = co_await exchangeHead(hop, context, bodyLimit);
        const auto& head = connection->parser.get();
        auto location = head.find(http::field::location);
        if (!isFollowedRedirect(head.result_int()) || location == head.end())
            co_return FinalHead{connection, hop.url};
        if (hops == context.maxRedirects)
            throw NetworkError(NetworkFailure::tooManyRedirects, "Too many redirects.");
        redirect(request, head.result_int(), location->value());
    }
}

HttpHeaders headersOf(const http::response_parser<http::buffer_body>& parser)
{
    HttpHeaders headers;
    for (const auto& field : parser.get())
        headers.add(std::string(field.name_string()), std::string(field.value()));
    return headers;
}

// Reads the rest of the body, handing each piece to `sink`; `beforeRead` runs before every read.
template <typename Sink, typename BeforeRead>
awaitable<void> readBody(Connection& connection, const ExchangeInterrupter& interrupter, Sink sink,
                         BeforeRead beforeRead)
{
    std::vector<char> chunk(kReadChunk);
    auto& parser = connection.parser;
    while (!parser.is_done()) {
        beforeRead();
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        auto [ec, n] = co_await http::async_read_some(connection.stream, connection.buffer, parser, tuple);
        if (ec == http::error::need_buffer)
            ec = {};
        interrupter.check(ec);
        sink(std::string_view(chunk.data(), chunk.size() - parser.get().body().size));
    }
}

awaitable<HttpResponse> sendOnNetwork(HttpRequest request, Context context)
{
    co_await loadBodyFile(request, context);
    context.armTimeOut(request.timeout, co_await asio::this_coro::executor);
    const auto limit = request.maxResponseBytes;
    auto head = co_await followToFinalHead(std::move(request), context, limit);
    HttpResponse response;
    response.status = int(head.connection->parser.get().result_int());
    response.reason = std::string(head.connection->parser.get().reason());
    response.headers = headersOf(head.connection->parser);
    response.url = head.url;
    // Named, not temporaries: g++ 12 destroys a capturing lambda temporary of a co_await twice.
    auto appendPiece = [&response, limit](std::string_view piece) {
        if (response.body.size() + piece.size() > limit)
            throw NetworkError(NetworkFailure::tooLarge, "The response body is too large.");
        response.body.append(piece);
    };
    auto nothingBeforeRead = [] {};
    co_await readBody(*head.connection, *context.interrupter, appendPiece, nothingBeforeRead);
    context.interrupter->disarmTimeOut();
    co_return response;
}

std::string withoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

using LineContinuation = runtime::AsyncStream<std::string>::Continuation;

awaitable<void> pumpLines(std::shared_ptr<Connection> connection, Context context, runtime::Duration idle,
                          std::size_t maxLine, std::shared_ptr<LineContinuation> out)
{
    auto network = co_await asio::this_coro::executor;
    std::string pending;
    auto splitLines = [&pending, &out, maxLine](std::string_view piece) {
        pending.append(piece);
        std::size_t start = 0;
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
            if (end - start > maxLine)
                break;
            out->yield(withoutLineEnd(std::string_view(pending).substr(start, end - start)));
            start = end + 1;
        }
        pending.erase(0, start);
        if (pending.size() > maxLine)
            throw NetworkError(NetworkFailure::tooLarge, "A line of the response is too long.");
    };
    try {
        auto armIdleTimeOut = [&context, &network, idle] { context.armTimeOut(idle, network); };
        co_await readBody(*connection, *context.interrupter, splitLines, armIdleTimeOut);
        context.interrupter->disarmTimeOut();
        if (!pending.empty())
            out->yield(withoutLineEnd(pending));
        out->finish();
    } catch (...) {
        context.interrupter->disarmTimeOut();
        out->fail(std::current_exception());
    }
}

awaitable<HttpLineStream> streamOnNetwork(HttpRequest request, Context context)
{
    co_await loadBodyFile(request, context);
    auto network = co_await asio::this_coro::executor;
    context.armTimeOut(request.timeout, network);
    const auto idle = request.timeout;
    const auto maxLine = request.maxLineBytes;
    auto head = co_await followToFinalHead(std::move(request), context, std::numeric_limits<std::uint64_t>::max());
    context.interrupter->disarmTimeOut();

    auto [lines, continuation] = runtime::AsyncStream<std::string>::make();
    std::weak_ptr<ExchangeInterrupter> weak = context.interrupter;
    continuation->onTermination([weak, network] {
        asio::post(network, [weak] {
            if (auto interrupter = weak.lock())
                interrupter->interrupt(NetworkFailure::cancelled);
        });
    });
    const auto& parser = head.connection->parser;
    HttpLineStream result{int(parser.get().result_int()), std::string(parser.get().reason()), headersOf(parser), head.url,
                          std::move(lines)};
    asio::co_spawn(network, pumpLines(head.connection, context, idle, maxLine, continuation), asio::detached);
    co_return result;
}

Context makeContext(const HttpSession::RequestHook& hook, int maxRedirects)
{
    auto& runtime = runtime::Runtime::current();
    return Context{hook, maxRedirects, runtime.sharedClock(), runtime.backgroundExecutor()};
}

std::function<void()> cancelling(const Context& context)
{
    return [interrupter = context.interrupter] { interrupter->interrupt(NetworkFailure::cancelled); };
}

} // namespace

HttpSession::HttpSession(RequestHook hook, int maxRedirects)
    : hook_(std::move(hook))
    , maxRedirects_(maxRedirects)
{
}

HttpSession::~HttpSession() = default;

awaitable<HttpResponse> HttpSession::send(HttpRequest request)
{
    auto context = makeContext(hook_, maxRedirects_);
    auto onCancel = cancelling(context);
    co_return co_await detail::runOnNetwork(runtime::Runtime::current().networkExecutor(),
                                            sendOnNetwork(std::move(request), std::move(context)), std::move(onCancel));
}

awaitable<HttpLineStream> HttpSession::streamLines(HttpRequest request)
{
    auto context = makeContext(hook_, maxRedirects_);
    auto onCancel = cancelling(context);
    co_return co_await detail::runOnNetwork(runtime::Runtime::current().networkExecutor(),
                                            streamOnNetwork(std::move(request), std::move(context)),
                                            std::move(onCancel));
}

} // namespace nuvlo::net
