// The TLS settings of one session's https connections: TLS 1.2 or later, the peer's certificate
// checked against the system's trust store (and a test's own authorities), made on first use.
// Network thread only.
#pragma once

#include <memory>

#include "Platform/Network/TlsTrust.h"

namespace boost::asio::ssl {
class context;
}

namespace nuvlo::net {

class TlsClientContext {
public:
    explicit TlsClientContext(TlsTrust trust);
    ~TlsClientContext();
    TlsClientContext(const TlsClientContext&) = delete;
    TlsClientContext& operator=(const TlsClientContext&) = delete;

    // Throws NetworkError(secureConnectionFailed) when an authority cannot be read.
    boost::asio::ssl::context& context();

private:
    TlsTrust trust_;
    std::unique_ptr<boost::asio::ssl::context> context_;
};

} // namespace nuvlo::net
