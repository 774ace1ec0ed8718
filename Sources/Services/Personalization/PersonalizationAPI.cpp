#include "Services/Personalization/PersonalizationAPI.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

namespace {

std::string samplePath(const std::string& id) { return "/user/writing-samples/" + URLEncoding::pathSegment(id); }

} // namespace

boost::asio::awaitable<UserProfile> saveUserProfile(APIClient& client, UserProfileCreate profile)
{
    auto body = json::encodeJSON(profile, json::KeyEncodingStrategy::convertToSnakeCase);
    co_return json::decodeJSON<UserProfile>(co_await client.post("/user/profile", std::move(body), 120, false));
}

boost::asio::awaitable<WritingSamplesListResponse> listWritingSamples(APIClient& client,
                                                                      std::optional<std::string> contextType,
                                                                      std::int64_t limit, std::int64_t offset)
{
    auto path = "/user/writing-samples?limit=" + std::to_string(limit) + "&offset=" + std::to_string(offset);
    if (contextType)
        path += "&context_type=" + URLEncoding::queryValue(*contextType);
    co_return json::decodeJSON<WritingSamplesListResponse>(co_await client.get(std::move(path)));
}

boost::asio::awaitable<void> addWritingSample(APIClient& client, std::string content, std::string contextType,
                                              std::optional<std::string> recipient)
{
    boost::json::object sample{{"content", content}, {"context_type", contextType}, {"source_type", "manual_entry"}};
    if (recipient)
        sample["recipient"] = *recipient;
    co_await client.post("/user/writing-samples", json::write(sample), 120, false);
}

boost::asio::awaitable<void> updateWritingSample(APIClient& client, std::string id, std::string content,
                                                 std::string contextType, std::optional<std::string> recipient)
{
    boost::json::object sample{{"content", content}, {"context_type", contextType}, {"recipient", nullptr}};
    if (recipient)
        sample["recipient"] = *recipient;
    co_await client.patch(samplePath(id), json::write(sample));
}

boost::asio::awaitable<void> deleteWritingSample(APIClient& client, std::string id)
{
    co_await client.delete_(samplePath(id));
}

boost::asio::awaitable<std::optional<CommunicationStyleProfile>> getCommunicationStyle(APIClient& client,
                                                                                       std::string contextType)
{
    std::string body;
    try {
        body = co_await client.get("/user/style/" + URLEncoding::pathSegment(contextType));
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::serverError && error.statusCode() == 404)
            co_return std::nullopt;
        throw;
    }
    co_return json::decodeJSON<CommunicationStyleProfile>(body);
}

} // namespace nuvlo
