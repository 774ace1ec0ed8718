// The raw verbs of APIClient with the answer decoded as T by the plain decoder: a decoding failure
// reaches the caller as json::DecodingError, not wrapped in APIError, and each verb keeps its own
// time-out and error mapping.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

template <class T>
boost::asio::awaitable<T> getDecoded(APIClient& client, std::string path)
{
    const auto answer = co_await client.get(std::move(path));
    co_return json::decodeJSON<T>(answer);
}

// `body` may be empty: a zero-length body is sent.
template <class T>
boost::asio::awaitable<T> postDecoded(APIClient& client, std::string path, std::string body, double timeoutSeconds,
                                      bool surfaceServerDetail)
{
    const auto answer = co_await client.post(std::move(path), std::move(body), timeoutSeconds, surfaceServerDetail);
    co_return json::decodeJSON<T>(answer);
}

template <class T>
boost::asio::awaitable<T> putDecoded(APIClient& client, std::string path, std::string body)
{
    const auto answer = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<T>(answer);
}

} // namespace nuvlo
