// A socket bound to an ephemeral port on 127.0.0.1 that never listens: a connection to the port is
// refused, and while the socket is open no other process (another test's stand-in) can take it.
// A listenable one lets a listener that allows address reuse (the stand-in's own) bind the port
// beside it; the system still hands the port to nobody else, neither for a bind to port 0 nor as
// the local port of a connection.
#pragma once

#include <cstdint>

namespace nuvlo::testing {

class ReservedLoopbackPort {
public:
    explicit ReservedLoopbackPort(bool listenable = false);
    ~ReservedLoopbackPort();
    ReservedLoopbackPort(const ReservedLoopbackPort&) = delete;
    ReservedLoopbackPort& operator=(const ReservedLoopbackPort&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int socket_;
    std::uint16_t port_;
};

} // namespace nuvlo::testing
