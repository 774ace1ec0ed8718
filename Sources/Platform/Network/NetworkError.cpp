#include "Platform/Network/NetworkError.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>

namespace nuvlo::net {

namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
namespace aerror = boost::asio::error;

NetworkError::NetworkError(NetworkFailure kind, const std::string& message, int closeCode, std::string closeReason)
    : std::runtime_error(message)
    , kind_(kind)
    , closeCode_(closeCode)
    , closeReason_(std::move(closeReason))
{
}

std::string_view toString(NetworkFailure kind)
{
    switch (kind) {
    case NetworkFailure::refused: return "refused";
    case NetworkFailure::unreachable: return "unreachable";
    case NetworkFailure::timedOut: return "timedOut";
    case NetworkFailure::cancelled: return "cancelled";
    case NetworkFailure::connectionLost: return "connectionLost";
    case NetworkFailure::tooLarge: return "tooLarge";
    case NetworkFailure::badResponse: return "badResponse";
    case NetworkFailure::bodyUnreadable: return "bodyUnreadable";
    case NetworkFailure::invalidURL: return "invalidURL";
    case NetworkFailure::tooManyRedirects: return "tooManyRedirects";
    case NetworkFailure::closedNormally: return "closedNormally";
    case NetworkFailure::closed: return "closed";
    case NetworkFailure::secureConnectionFailed: return "secureConnectionFailed";
    case NetworkFailure::other: return "other";
    }
    return "other";
}

NetworkFailure failureKind(const boost::system::error_code& ec)
{
    if (ec == aerror::connection_refused)
        return NetworkFailure::refused;
    if (ec == aerror::host_unreachable || ec == aerror::network_unreachable || ec == aerror::network_down
        || ec == aerror::host_not_found || ec == aerror::host_not_found_try_again || ec == aerror::no_data)
        return NetworkFailure::unreachable;
    if (ec == aerror::timed_out || ec == boost::beast::error::timeout)
        return NetworkFailure::timedOut;
    if (ec == aerror::operation_aborted)
        return NetworkFailure::cancelled;
    if (ec == http::error::body_limit || ec == http::error::header_limit || ec == http::error::buffer_overflow
        || ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow)
        return NetworkFailure::tooLarge;
    if (ec == aerror::eof || ec == aerror::connection_reset || ec == aerror::connection_aborted
        || ec == aerror::broken_pipe || ec == aerror::not_connected || ec == http::error::end_of_stream
        || ec == http::error::partial_message || ec == websocket::error::closed
        || ec == boost::asio::ssl::error::stream_truncated)
        return NetworkFailure::connectionLost;
    if (ec.category() == make_error_code(http::error::bad_version).category()
        || ec == websocket::condition::handshake_failed || ec == websocket::condition::protocol_violation)
        return NetworkFailure::badResponse;
    return NetworkFailure::other;
}

NetworkError makeNetworkError(NetworkFailure kind)
{
    switch (kind) {
    case NetworkFailure::timedOut: return NetworkError(kind, "The request timed out.");
    case NetworkFailure::cancelled: return NetworkError(kind, "cancelled");
    default: return NetworkError(kind, std::string(toString(kind)));
    }
}

NetworkError makeNetworkError(const boost::system::error_code& ec)
{
    const auto kind = failureKind(ec);
    if (kind == NetworkFailure::timedOut || kind == NetworkFailure::cancelled)
        return makeNetworkError(kind);
    return NetworkError(kind, ec.message());
}

} // namespace nuvlo::net
