#include "Platform/Network/TlsClientContext.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/context.hpp>

#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {

namespace ssl = boost::asio::ssl;

TlsClientContext::TlsClientContext(TlsTrust trust)
    : trust_(std::move(trust))
{
}

TlsClientContext::~TlsClientContext() = default;

ssl::context& TlsClientContext::context()
{
    if (context_)
        return *context_;
    auto made = std::make_unique<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(made->native_handle(), TLS1_2_VERSION);
    made->set_verify_mode(ssl::verify_peer);
    boost::system::error_code ec;
    made->set_default_verify_paths(ec);
    for (const auto& authority : trust_.additionalAuthoritiesPEM) {
        made->add_certificate_authority(boost::asio::buffer(authority), ec);
        if (ec)
            throw NetworkError(NetworkFailure::secureConnectionFailed, "An added certificate authority is unusable: " + ec.message());
    }
    context_ = std::move(made);
    return *context_;
}

} // namespace nuvlo::net
