#include "Services/Settings/AuthSettingsAPI.h"

#include <chrono>
#include <optional>

#include <boost/json/object.hpp>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/AuthSettingsError.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

struct Operation {
    const char* name;     // in "Invalid URL for …"
    const char* refusal;  // followed by the status
};

constexpr Operation kGet{"getAuthSettings", "Get Auth Settings failed with status "};
constexpr Operation kUpdate{"updateAuthSettings", "Update Auth Settings failed with status "};
constexpr Operation kSetToken{"setAuthToken", "Set Auth Token failed with status "};
constexpr Operation kClearToken{"clearAuthToken", "Clear Auth Token failed with status "};

// The backend's "detail" when the body is an object whose members are all texts.
std::optional<std::string> textDetail(std::string_view body)
{
    const auto parsed = json::tryParse(body);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    if (!object)
        return std::nullopt;
    for (const auto& member : *object)
        if (!member.value().is_string())
            return std::nullopt;
    const auto* detail = object->if_contains("detail");
    return detail ? std::optional(std::string(detail->get_string())) : std::nullopt;
}

// Sends at once; only a 2xx answer comes back. `readsDetail` lets a refusal's body describe it.
boost::asio::awaitable<APIResponse> accepted(APIClient& client, APIRequest request, const Operation& operation,
                                             bool readsDetail = false)
{
    request.waitsForBackend = false;
    APIResponse answer;
    try {
        answer = co_await client.send(std::move(request));
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::invalidURL)
            throw AuthSettingsError(-1, std::string("Invalid URL for ") + operation.name);
        if (error.kind() == APIError::Kind::invalidResponse)
            throw AuthSettingsError(-1, std::string(operation.refusal) + "-1");
        throw;
    }
    if (answer.status < 200 || answer.status > 299) {
        const auto detail = readsDetail ? textDetail(answer.body) : std::nullopt;
        throw AuthSettingsError(answer.status, detail.value_or(operation.refusal + std::to_string(answer.status)));
    }
    co_return answer;
}

} // namespace

boost::asio::awaitable<AuthSettingsResponse> getAuthSettings(APIClient& client)
{
    APIRequest request;
    request.path = "/settings/auth";
    const auto answer = co_await accepted(client, std::move(request), kGet);
    co_return json::decodeJSON<AuthSettingsGetResponse>(answer.body).settings;
}

boost::asio::awaitable<void> updateAuthSettings(APIClient& client, AuthSettingsUpdate update)
{
    auto request = APIRequest::json("PUT", "/settings/auth", json::encodeJSON(update), 60s);
    co_await accepted(client, std::move(request), kUpdate, true);
}

boost::asio::awaitable<void> setAuthToken(APIClient& client, std::string accessToken)
{
    boost::json::object body;
    body["access_token"] = std::move(accessToken);
    auto request = APIRequest::json("POST", "/settings/auth/token", json::write(body), 60s);
    co_await accepted(client, std::move(request), kSetToken);
}

boost::asio::awaitable<void> clearAuthToken(APIClient& client)
{
    APIRequest request;
    request.method = "DELETE";
    request.path = "/settings/auth/token";
    co_await accepted(client, std::move(request), kClearToken);
}

} // namespace nuvlo
