#include "Services/Personalization/PersonalizationAPI.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/Fields.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

// A wrapper the profile resource may answer in.
struct UserProfileEnvelope {
    std::optional<std::string> status;
    std::optional<UserProfile> profile;
    std::optional<UserProfile> data;
    std::optional<UserProfile> settings;
    std::optional<UserProfile> user;

    static constexpr auto fields()
    {
        using T = UserProfileEnvelope;
        return json::fields(json::optional("status", &T::status), json::optional("profile", &T::profile),
                            json::optional("data", &T::data), json::optional("settings", &T::settings),
                            json::optional("user", &T::user));
    }
};

struct DeleteResponse {
    bool success = false;
    std::int64_t count = 0;
    std::string message;

    static constexpr auto fields()
    {
        using T = DeleteResponse;
        return json::fields(json::required("success", &T::success), json::required("count", &T::count),
                            json::required("message", &T::message));
    }
};

struct AnalyzeResponse {
    bool success = false;
    std::string context_type;
    CommunicationStyleProfile profile;
    std::string message;

    static constexpr auto fields()
    {
        using T = AnalyzeResponse;
        return json::fields(json::required("success", &T::success), json::required("context_type", &T::context_type),
                            json::required("profile", &T::profile), json::required("message", &T::message));
    }
};

bool hasContent(const UserProfile& profile)
{
    return profile.full_name || profile.preferred_name || profile.email || profile.job_title || profile.company_name
        || profile.industry;
}

std::string samplePath(const std::string& id) { return "/user/writing-samples/" + URLEncoding::pathSegment(id); }

} // namespace

boost::asio::awaitable<UserProfile> getUserProfile(APIClient& client)
{
    const auto body = co_await client.get("/user/profile");
    auto profile = json::decodeJSON<UserProfile>(body);
    if (hasContent(profile))
        co_return profile;
    try {
        auto envelope = json::decodeJSON<UserProfileEnvelope>(body);
        for (auto* wrapped : {&envelope.profile, &envelope.data, &envelope.settings, &envelope.user}) {
            if (*wrapped)
                co_return std::move(**wrapped);
        }
    } catch (const json::DecodingError&) {
        // Not an envelope: the bare profile stands.
    }
    co_return profile;
}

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

boost::asio::awaitable<std::int64_t> deleteAllWritingSamples(APIClient& client, std::optional<std::string> contextType)
{
    APIRequest request;
    request.method = "DELETE";
    request.path = "/user/writing-samples";
    if (contextType)
        request.path += "?context_type=" + URLEncoding::queryValue(*contextType);
    request.headers.set("Content-Type", "application/json");
    request.timeout = 60s;
    request.waitsForBackend = false;
    const auto answer = co_await client.send(std::move(request));
    // An error answer is never read as a count of deleted samples.
    if (answer.status < 200 || answer.status > 299)
        throw APIError::serverError(answer.status);
    co_return json::decodeJSON<DeleteResponse>(answer.body).count;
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

boost::asio::awaitable<CommunicationStyleProfile> analyzeStyle(APIClient& client, std::string contextType,
                                                               bool forceReanalysis)
{
    auto path = "/user/style/analyze/" + URLEncoding::pathSegment(contextType);
    if (forceReanalysis)
        path += "?force_reanalysis=true";
    const auto body = co_await client.postForData(std::move(path), std::optional(EmptyBody{}));
    co_return json::decodeJSON<AnalyzeResponse>(body).profile;
}

} // namespace nuvlo
