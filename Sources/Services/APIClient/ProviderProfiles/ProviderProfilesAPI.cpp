#include "Services/APIClient/ProviderProfiles/ProviderProfilesAPI.h"


#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {
namespace {

const std::string kProfiles = "/settings/provider-profiles";
constexpr double kPostTimeoutSeconds = 120;

struct ProviderProfilesListResponse {
    std::vector<ProviderProfileSummary> profiles;

    static constexpr auto fields()
    {
        return json::fields(json::required("profiles", &ProviderProfilesListResponse::profiles));
    }
};

// "expected_revision" first, then the six editable fields.
struct ProviderProfileUpdateRequest : ProviderProfileConfigurationRequest {
    std::int64_t expectedRevision = 0;

    static constexpr auto fields()
    {
        return json::join(json::fields(json::required("expected_revision", &ProviderProfileUpdateRequest::expectedRevision)),
                              ProviderProfileConfigurationRequest::fields());
    }
};

struct ProviderProfileRevisionRequest {
    std::int64_t expectedRevision = 0;

    static constexpr auto fields()
    {
        return json::fields(json::required("expected_revision", &ProviderProfileRevisionRequest::expectedRevision));
    }
};

std::string profilePath(std::string_view profileId)
{
    return kProfiles + "/" + URLEncoding::pathSegment(profileId);
}

std::string grantsPath(std::string_view profileId)
{
    return profilePath(profileId) + "/workspace-grants";
}

std::string revisionQuery(std::int64_t revision)
{
    const auto text = std::to_string(revision);
    return URLEncoding::query({{"expected_revision", text}});
}

} // namespace

boost::asio::awaitable<std::vector<ProviderProfileSummary>> listProviderProfiles(APIClient& client)
{
    const auto reply = co_await client.get(kProfiles);
    auto answer = json::decodeJSON<ProviderProfilesListResponse>(reply);
    co_return std::move(answer.profiles);
}

boost::asio::awaitable<ProviderProfileConfiguration> getProviderProfileConfiguration(APIClient& client,
                                                                                     std::string profileId)
{
    auto path = profilePath(profileId);
    const auto reply = co_await client.get(std::move(path));
    co_return json::decodeJSON<ProviderProfileConfiguration>(reply);
}

boost::asio::awaitable<ProviderProfileConfiguration> createProviderProfile(APIClient& client,
                                                                           ProviderProfileConfigurationRequest configuration)
{
    auto body = json::encodeJSON(configuration);
    const auto reply = co_await client.post(kProfiles, std::move(body), kPostTimeoutSeconds, false);
    co_return json::decodeJSON<ProviderProfileConfiguration>(reply);
}

boost::asio::awaitable<ProviderProfileConfiguration> updateProviderProfile(APIClient& client, std::string profileId,
                                                                           std::int64_t expectedRevision,
                                                                           ProviderProfileConfigurationRequest configuration)
{
    auto path = profilePath(profileId);
    ProviderProfileUpdateRequest request{std::move(configuration)};
    request.expectedRevision = expectedRevision;
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<ProviderProfileConfiguration>(reply);
}

boost::asio::awaitable<ProviderProfileConfiguration> setProviderProfileStatus(APIClient& client, std::string profileId,
                                                                              std::int64_t expectedRevision, bool enabled)
{
    auto path = profilePath(profileId) + (enabled ? "/enable" : "/disable");
    auto body = json::encodeJSON(ProviderProfileRevisionRequest{expectedRevision});
    const auto reply = co_await client.post(std::move(path), std::move(body), kPostTimeoutSeconds, false);
    co_return json::decodeJSON<ProviderProfileConfiguration>(reply);
}

boost::asio::awaitable<void> removeProviderProfile(APIClient& client, std::string profileId,
                                                   std::int64_t expectedRevision)
{
    auto path = profilePath(profileId) + revisionQuery(expectedRevision);
    co_await client.delete_(std::move(path));
}

boost::asio::awaitable<ProviderProfileWorkspaceGrantSummary> createWorkspaceGrant(APIClient& client, std::string profileId,
                                                                                  WorkspaceGrantCreateRequest request)
{
    auto path = grantsPath(profileId);
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.post(std::move(path), std::move(body), kPostTimeoutSeconds, false);
    co_return json::decodeJSON<ProviderProfileWorkspaceGrantSummary>(reply);
}

boost::asio::awaitable<ProviderProfileWorkspaceGrantSummary> updateWorkspaceGrant(APIClient& client, std::string profileId,
                                                                                  std::string grantId,
                                                                                  WorkspaceGrantUpdateRequest request)
{
    auto path = grantsPath(profileId) + "/" + URLEncoding::pathSegment(grantId);
    auto body = json::encodeJSON(request);
    const auto reply = co_await client.put(std::move(path), std::move(body));
    co_return json::decodeJSON<ProviderProfileWorkspaceGrantSummary>(reply);
}

boost::asio::awaitable<void> revokeWorkspaceGrant(APIClient& client, std::string profileId, std::string grantId,
                                                  std::int64_t expectedRevision)
{
    auto path = grantsPath(profileId) + "/" + URLEncoding::pathSegment(grantId) + revisionQuery(expectedRevision);
    co_await client.delete_(std::move(path));
}

} // namespace nuvlo
