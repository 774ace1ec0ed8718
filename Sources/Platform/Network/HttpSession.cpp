#include "Platform/Network/HttpSession.h"

#include <limits>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "Platform/Network/BodyFile.h"
#include "Platform/Network/ConnectionPool.h"
#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/HeaderFieldRule.h"
#include "Platform/Network/HttpConnection.h"
#include "Platform/Network/InFlightExchanges.h"
#include "Platform/Network/LineSplitter.h"
#include "Platform/Network/NetworkCall.h"
#include "Platform/Network/TcpConnect.h"
#include "Platform/Network/TlsClientContext.h"
#include "Platform/Network/URLOrigin.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/RunOn.h"

namespace nuvlo::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::awaitable;
using Connection = std::shared_ptr<HttpConnection>;

// One block, so that an exchange keeps all of it with one reference.
struct HttpSessionShared {
    HttpSessionShared(HttpSession::RequestHook hook, int maxRedirects, TlsTrust trust)
        : hook(std::move(hook))
        , maxRedirects(maxRedirects)
        , pool(std::make_shared<ConnectionPool>())
        , tls(std::move(trust))
    {
    }

    HttpSession::RequestHook hook;
    int maxRedirects;
    std::shared_ptr<ConnectionPool> pool;
    Endpoint::Memo endpoints;
    TlsClientContext tls;
};

namespace {

// What an exchange needs from its session and the runtime, taken on the caller's side.
struct Context {
    std::shared_ptr<HttpSessionShared> session;
    runtime::Runtime* runtime;
    std::shared_ptr<ExchangeInterrupter> interrupter;
    // While the exchange lasts: the end of its runtime or of its session cancels it.
    InFlightExchanges::Ticket cancelledAtEnd;
};

struct FinalHead {
    Connection connection;
    std::string url;
};

// The request and its context go to the network thread in one block: the bridge moves its call
// several times over, and a pointer moves for much less than both. The exchange's coroutine keeps
// the block rather than copies of both, so its frame stays small enough for the frame allocator's
// per-thread cache.
struct Exchange {
    HttpRequest request;
    Context context;
};
using ExchangeBlock = std::unique_ptr<Exchange>;

awaitable<std::string> readBodyFile(std::string path) { co_return readWholeBodyFile(path); }

// Only awaited for a request that names a body file: one coroutine less on every other exchange.
awaitable<void> loadBodyFile(HttpRequest& request, const Context& context)
{
    request.body = co_await runtime::runOn(context.runtime->backgroundExecutor(), readBodyFile(*request.bodyFile));
    request.bodyFile.reset();
}

bool isIdempotent(std::string_view method)
{
    for (std::string_view safe : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"})
        if (equalsIgnoringCase(method, safe))
            return true;
    return false;
}

void attach(const Context& context, const Connection& connection)
{
    std::weak_ptr<HttpConnection> weak = connection;
    context.interrupter->attach([weak] {
        if (auto connection = weak.lock())
            connection->close();
    });
}

// A time-out or cancellation that comes late must not close a connection another exchange uses.
void release(const Context& context, Connection connection)
{
    context.interrupter->stop();
    context.interrupter->attach({});
    context.session->pool->give(*context.runtime, std::move(connection));
}

// A kept connection is taken without a coroutine of its own; only a new one is awaited.
Connection keptConnection(const Endpoint& endpoint, const Context& context)
{
    auto connection = context.session->pool->take(*context.runtime, endpoint.poolKey);
    if (connection)
        attach(context, connection);
    return connection;
}

awaitable<Connection> openConnection(const Endpoint& endpoint, const Context& context)
{
    auto connection = std::make_shared<HttpConnection>(co_await asio::this_coro::executor, endpoint.poolKey);
    attach(context, connection);
    co_await connectStream(connection->stream(), endpoint, context.interrupter);
    if (endpoint.secure)
        co_await connection->startTls(context.session->tls.context(), endpoint.host, *context.interrupter);
    co_return connection;
}

// A kept connection may have been closed by the peer just as it was taken: the request then goes
// once more on a new connection, when sending it twice does no harm.
bool retriesOnFreshConnection(const NetworkError& error, const HttpConnection& connection, const HttpRequest& hop,
                              const Context& context)
{
    return connection.reused && error.kind() == NetworkFailure::connectionLost && connection.answeredNothing()
        && isIdempotent(hop.method) && !context.interrupter->reason();
}

std::shared_ptr<const Endpoint> endpointOf(const HttpRequest& hop, const Context& context)
{
    const bool secure = hop.url.size() > 6 && equalsIgnoringCase(std::string_view(hop.url).substr(0, 6), "https:");
    return context.session->endpoints.parse(hop.url, secure ? "https" : "http");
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
    // The caller's credentials were meant for the origin it named; another one never sees them.
    if (!sameOrigin(*base, next))
        for (std::string_view credential : {"Authorization", "Cookie", "Proxy-Authorization"})
            request.headers.remove(credential);
    request.url = std::string(next.buffer());
    const bool becomesGet = (status == 303 && !equalsIgnoringCase(request.method, "HEAD"))
        || ((status == 301 || status == 302) && equalsIgnoringCase(request.method, "POST"));
    if (becomesGet) {
        request.method = "GET";
        request.body.clear();
        request.headers.remove("Content-Type");
    }
}

// Every hop starts again from the caller's request (as redirected) and goes through the hook. The
// hops and their retries are one coroutine: a frame less to make and resume on every exchange.
awaitable<FinalHead> followToFinalHead(HttpRequest request, const Context& context, std::uint64_t bodyLimit)
{
    for (int hops = 0;; ++hops) {
        HttpRequest hop = request;
        if (context.session->hook)
            context.session->hook(hop);
        // Before a connection is taken: a TLS handshake is bytes written too.
        requireWritableFields(hop.headers);
        const auto parsed = endpointOf(hop, context);
        const Endpoint& endpoint = *parsed;
        const bool headRequest = equalsIgnoringCase(hop.method, "HEAD");
        Connection connection;
        for (bool fresh = false;; fresh = true) {
            connection = fresh ? nullptr : keptConnection(endpoint, context);
            if (!connection)
                connection = co_await openConnection(endpoint, context);
            try {
                co_await connection->writeRequest(hop, endpoint, *context.interrupter);
                co_await connection->readHead(headRequest, bodyLimit, *context.interrupter);
                break;
            } catch (const NetworkError& error) {
                if (fresh || !retriesOnFreshConnection(error, *connection, hop, context))
                    throw;
            }
            connection->close();
        }
        const auto& head = connection->head();
        auto location = head.find(http::field::location);
        if (!isFollowedRedirect(head.result_int()) || location == head.end())
            co_return FinalHead{std::move(connection), std::move(hop.url)};
        if (hops == context.session->maxRedirects)
            throw NetworkError(NetworkFailure::tooManyRedirects, "Too many redirects.");
        redirect(request, head.result_int(), location->value());
    }
}

HttpHeaders headersOf(const HttpConnection& connection)
{
    HttpHeaders headers;
    headers.reserve(std::size_t(std::distance(connection.head().begin(), connection.head().end())));
    for (const auto& field : connection.head())
        headers.add(std::string(field.name_string()), std::string(field.value()));
    return headers;
}

awaitable<HttpResponse> sendOnNetwork(ExchangeBlock exchange)
{
    auto& request = exchange->request;
    const auto& context = exchange->context;
    if (request.bodyFile)
        co_await loadBodyFile(request, context);
    context.interrupter->start({request.timeout, request.exchangeTimeout});
    const auto limit = request.maxResponseBytes;
    auto head = co_await followToFinalHead(std::move(request), context, limit);
    HttpResponse response;
    response.status = int(head.connection->head().result_int());
    response.reason = std::string(head.connection->head().reason());
    response.headers = headersOf(*head.connection);
    response.url = std::move(head.url);
    const std::function<void(std::string_view)> appendPiece = [&response, limit](std::string_view piece) {
        if (response.body.size() + piece.size() > limit)
            throw NetworkError(NetworkFailure::tooLarge, "The response body is too large.");
        response.body.append(piece);
    };
    if (!head.connection->readBufferedBody(appendPiece, *context.interrupter))
        co_await head.connection->readBody(appendPiece, *context.interrupter);
    release(context, std::move(head.connection));
    co_return response;
}

using LineContinuation = runtime::AsyncStream<std::string>::Continuation;

awaitable<void> pumpLines(Connection connection, Context context, std::size_t maxLine,
                          std::shared_ptr<LineContinuation> out)
{
    LineSplitter lines(maxLine, [&out](std::string line) { out->yield(std::move(line)); });
    const std::function<void(std::string_view)> splitLines = [&lines](std::string_view piece) { lines.append(piece); };
    try {
        co_await connection->readBody(splitLines, *context.interrupter);
        lines.finish();
        release(context, std::move(connection));
        out->finish();
    } catch (...) {
        context.interrupter->stop();
        out->fail(std::current_exception());
    }
}

awaitable<HttpLineStream> streamOnNetwork(ExchangeBlock exchange)
{
    auto& request = exchange->request;
    auto& context = exchange->context;
    if (request.bodyFile)
        co_await loadBodyFile(request, context);
    auto network = co_await asio::this_coro::executor;
    context.interrupter->start({request.timeout, request.exchangeTimeout});
    const auto maxLine = request.maxLineBytes;
    auto head = co_await followToFinalHead(std::move(request), context, std::numeric_limits<std::uint64_t>::max());

    auto [lines, continuation] = runtime::AsyncStream<std::string>::make();
    std::weak_ptr<ExchangeInterrupter> weak = context.interrupter;
    continuation->onTermination([weak, network] {
        asio::post(network, [weak] {
            if (auto interrupter = weak.lock())
                interrupter->interrupt(NetworkFailure::cancelled);
        });
    });
    const auto& connection = *head.connection;
    HttpLineStream result{int(connection.head().result_int()), std::string(connection.head().reason()),
                          headersOf(connection), head.url, std::move(lines)};
    asio::co_spawn(network, pumpLines(head.connection, std::move(context), maxLine, continuation), asio::detached);
    co_return result;
}

// Weak, so that the interrupter goes on the network thread, where its watch is used.
std::function<void()> cancelling(const std::shared_ptr<ExchangeInterrupter>& interrupter)
{
    return [weak = std::weak_ptr(interrupter)] {
        if (auto live = weak.lock())
            live->interrupt(NetworkFailure::cancelled);
    };
}

// Null when the runtime or the session has already ended.
std::optional<Context> makeContext(const std::shared_ptr<HttpSessionShared>& shared, InFlightExchanges& inFlight)
{
    auto& runtime = runtime::Runtime::current();
    auto added = inFlight.add(runtime);
    if (!added)
        return std::nullopt;
    return Context{shared, &runtime, std::move(added->interrupter), std::move(added->ticket)};
}

// Fails, once awaited, as an exchange cancelled before it began.
template <class Result>
awaitable<Result> endedBeforeStart()
{
    co_await asio::this_coro::executor;
    throw makeNetworkError(NetworkFailure::cancelled);
}

// Not a coroutine: the exchange's own coroutine is made on the network thread, and the caller
// awaits the bridge to it directly.
template <class Result>
awaitable<Result> exchangeIn(std::optional<Context> context, HttpRequest request,
                             awaitable<Result> (*onNetwork)(ExchangeBlock))
{
    if (!context)
        return endedBeforeStart<Result>();
    auto onCancel = cancelling(context->interrupter);
    auto network = context->runtime->networkExecutor();
    auto exchange = std::make_unique<Exchange>(Exchange{std::move(request), std::move(*context)});
    return detail::runOnNetwork(
        std::move(network),
        [exchange = std::move(exchange), onNetwork]() mutable {
            return onNetwork(std::move(exchange));
        },
        std::move(onCancel));
}

} // namespace

HttpSession::HttpSession(RequestHook hook, int maxRedirects, TlsTrust trust)
    : shared_(std::make_shared<HttpSessionShared>(std::move(hook), maxRedirects, std::move(trust)))
    , inFlight_(std::make_shared<InFlightExchanges>())
{
}

HttpSession::~HttpSession() { inFlight_->end(); }

// The context is taken here rather than when the awaitable first runs, so that the exchange keeps
// what it needs however long the session lasts.
awaitable<HttpResponse> HttpSession::send(HttpRequest request)
{
    return exchangeIn(makeContext(shared_, *inFlight_), std::move(request), sendOnNetwork);
}

awaitable<HttpLineStream> HttpSession::streamLines(HttpRequest request)
{
    return exchangeIn(makeContext(shared_, *inFlight_), std::move(request), streamOnNetwork);
}

} // namespace nuvlo::net
