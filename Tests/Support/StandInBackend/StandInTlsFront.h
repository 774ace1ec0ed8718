// A TLS front for a stand-in, on 127.0.0.1 and a port of its own: each connection's handshake with
// the given identity, then its bytes relayed to the stand-in and back, so the stand-in scripts
// and records the requests as ever. A client that refuses the certificate reaches nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Support/TLS/TestCertificateAuthority.h"

namespace nuvlo::testing {

class StandInBackend;

class StandInTlsFront {
public:
    StandInTlsFront(const StandInBackend& backend, const TlsIdentity& identity);
    ~StandInTlsFront();
    StandInTlsFront(const StandInTlsFront&) = delete;
    StandInTlsFront& operator=(const StandInTlsFront&) = delete;

    std::uint16_t port() const;
    // https://<host>:<port><path>; the host resolves to 127.0.0.1.
    std::string url(std::string_view host = "localhost", std::string_view path = "") const;
    // Connections whose handshake failed.
    std::size_t failedHandshakes() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nuvlo::testing
