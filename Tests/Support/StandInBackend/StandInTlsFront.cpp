#include "Support/StandInBackend/StandInTlsFront.h"

#include <array>
#include <atomic>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "Support/ReservedLoopbackPort.h"
#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsSocket = ssl::stream<tcp::socket>;

namespace {

constexpr auto frontTuple = asio::as_tuple(asio::use_awaitable);

ssl::context serverContext(const TlsIdentity& identity)
{
    ssl::context context(ssl::context::tls_server);
    context.use_certificate_chain(asio::buffer(identity.certificatePEM));
    context.use_private_key(asio::buffer(identity.privateKeyPEM), ssl::context::pem);
    return context;
}

// Both sides of one relayed connection; whichever direction ends first closes both.
struct Relay {
    Relay(tcp::socket accepted, ssl::context& context)
        : tls(std::move(accepted), context)
        , plain(tls.get_executor())
    {
    }

    void close()
    {
        boost::system::error_code ignored;
        tls.next_layer().close(ignored);
        plain.close(ignored);
    }

    TlsSocket tls;
    tcp::socket plain;
};

template <class From, class To>
asio::awaitable<void> pump(std::shared_ptr<Relay> relay, From& from, To& to)
{
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        auto [readError, n] = co_await from.async_read_some(asio::buffer(buffer), frontTuple);
        if (n > 0) {
            auto [writeError, written] = co_await asio::async_write(to, asio::buffer(buffer.data(), n), frontTuple);
            if (writeError)
                break;
        }
        if (readError)
            break;
    }
    relay->close();
}

} // namespace

struct StandInTlsFront::Impl {
    Impl(std::uint16_t backendPort, const TlsIdentity& identity)
        : backendPort(backendPort)
        , tls(serverContext(identity))
    {
        acceptor.open(tcp::v4());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind({asio::ip::make_address_v4("127.0.0.1"), reservedPort.port()});
        acceptor.listen();
        asio::co_spawn(context, accept(), asio::detached);
        thread = std::thread([this] { context.run(); });
    }

    ~Impl()
    {
        asio::post(context, [this] {
            boost::system::error_code ignored;
            acceptor.close(ignored);
            context.stop();
        });
        thread.join();
    }

    asio::awaitable<void> accept()
    {
        for (;;) {
            auto [ec, socket] = co_await acceptor.async_accept(frontTuple);
            if (ec)
                co_return;
            asio::co_spawn(context, serve(std::make_shared<Relay>(std::move(socket), tls)), asio::detached);
        }
    }

    asio::awaitable<void> serve(std::shared_ptr<Relay> relay)
    {
        auto [handshakeError] = co_await relay->tls.async_handshake(ssl::stream_base::server, frontTuple);
        if (handshakeError) {
            ++failedHandshakes;
            relay->close();
            co_return;
        }
        const tcp::endpoint backend(asio::ip::make_address_v4("127.0.0.1"), backendPort);
        auto [connectError] = co_await relay->plain.async_connect(backend, frontTuple);
        if (connectError) {
            relay->close();
            co_return;
        }
        asio::co_spawn(context, pump(relay, relay->tls, relay->plain), asio::detached);
        asio::co_spawn(context, pump(relay, relay->plain, relay->tls), asio::detached);
    }

    std::uint16_t backendPort;
    ssl::context tls;
    asio::io_context context{1};
    ReservedLoopbackPort reservedPort{true};
    tcp::acceptor acceptor{context};
    std::atomic<std::size_t> failedHandshakes{0};
    std::thread thread;
};

StandInTlsFront::StandInTlsFront(const StandInBackend& backend, const TlsIdentity& identity)
    : impl_(std::make_unique<Impl>(backend.port(), identity))
{
}

StandInTlsFront::~StandInTlsFront() = default;

std::uint16_t StandInTlsFront::port() const { return impl_->reservedPort.port(); }

std::string StandInTlsFront::url(std::string_view host, std::string_view path) const
{
    return "https://" + std::string(host) + ":" + std::to_string(port()) + std::string(path);
}

std::size_t StandInTlsFront::failedHandshakes() const { return impl_->failedHandshakes; }

} // namespace nuvlo::testing
