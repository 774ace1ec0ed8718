// The answers to the backend's socket requests that go back over HTTP: one POST each, with a
// 10 s time-out and no wait for the backend; the answer and any failure are ignored, nothing
// retries. The client's request hook adds the host token.
#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

namespace nuvlo {

class APIClient;

struct BackendAnswer {
    static boost::asio::awaitable<void> post(APIClient& client, std::string path, boost::json::object body);
    // The wall time now, in whole milliseconds since 1970.
    static std::int64_t timestampMilliseconds();
};

} // namespace nuvlo
