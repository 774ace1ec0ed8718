// The failures of the HTTP session and the WebSocket task, by kind, so callers decide on the
// kind and never on message texts.
#pragma once

#include <stdexcept>
#include <string>

#include <boost/system/error_code.hpp>

#include "Platform/Runtime/Cancellation.h"

namespace nuvlo::net {

enum class NetworkFailure {
    refused,          // nothing listens on the port
    unreachable,      // no route, network down, unknown host
    timedOut,         // the request's time-out on the clock passed first
    cancelled,        // the caller cancelled, or the task was cancelled
    connectionLost,   // the peer closed or reset the connection mid-exchange
    tooLarge,         // a body, line, header or message above its limit
    badResponse,      // the peer's answer is not valid HTTP / WebSocket
    bodyUnreadable,   // a request body file could not be read; nothing was sent
    invalidURL,       // the URL does not parse or has an unsupported scheme, or a header field
                      // could write a line of its own; nothing was sent
    tooManyRedirects,
    closedNormally,   // WebSocket closed by a close frame with code 1000 or 1001
    closed,           // WebSocket closed by a close frame with any other code
    secureConnectionFailed,  // no TLS: an untrusted certificate, one for another host, no handshake
    other,
};

class NetworkError : public std::runtime_error, public runtime::CancellationClassified {
public:
    NetworkError(NetworkFailure kind, const std::string& message, int closeCode = 0, std::string closeReason = {});

    NetworkFailure kind() const { return kind_; }
    bool isCancellation() const noexcept override { return kind_ == NetworkFailure::cancelled; }
    // The close code of a WebSocket close frame (closedNormally, closed); 0 otherwise.
    int closeCode() const { return closeCode_; }
    // The reason text of that close frame; empty when it had none or it was not UTF-8.
    const std::string& closeReason() const { return closeReason_; }

private:
    NetworkFailure kind_;
    int closeCode_;
    std::string closeReason_;
};

std::string_view toString(NetworkFailure kind);

// Maps an Asio, Beast or system error code to its failure kind.
NetworkFailure failureKind(const boost::system::error_code& ec);

// The error for a failed operation; time-out and cancellation get the platform's usual texts.
NetworkError makeNetworkError(const boost::system::error_code& ec);
NetworkError makeNetworkError(NetworkFailure kind);

} // namespace nuvlo::net
