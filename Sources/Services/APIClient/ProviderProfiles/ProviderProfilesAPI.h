// The provider-profile catalogue under "/settings/provider-profiles": list, load, create, update,
// enable or disable and remove profiles, and create, update and revoke a profile's workspace grants. Changes name the
// revision the caller last saw; the backend alone compares it, and a refusal reports the HTTP status
// only. Ids travel as one path segment; an empty id, "." or ".." fails with APIError::invalidURL
// before anything is sent. An answer that does not decode fails with json::DecodingError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ProviderProfileConfiguration.h"
#include "Models/ProviderProfileConfigurationRequest.h"
#include "Models/ProviderProfileSummary.h"
#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Models/WorkspaceGrantCreateRequest.h"
#include "Models/WorkspaceGrantUpdateRequest.h"

namespace nuvlo {

class APIClient;

// One malformed row fails the whole list.
boost::asio::awaitable<std::vector<ProviderProfileSummary>> listProviderProfiles(APIClient& client);
boost::asio::awaitable<ProviderProfileConfiguration> getProviderProfileConfiguration(APIClient& client,
                                                                                     std::string profileId);
boost::asio::awaitable<ProviderProfileConfiguration> createProviderProfile(APIClient& client,
                                                                           ProviderProfileConfigurationRequest configuration);
// The profile's revision travels in the body, before the six editable fields.
boost::asio::awaitable<ProviderProfileConfiguration> updateProviderProfile(APIClient& client, std::string profileId,
                                                                           std::int64_t expectedRevision,
                                                                           ProviderProfileConfigurationRequest configuration);
boost::asio::awaitable<ProviderProfileConfiguration> setProviderProfileStatus(APIClient& client, std::string profileId,
                                                                              std::int64_t expectedRevision, bool enabled);
// The revision travels in the query; any status below 400 is success and the answer is not read.
boost::asio::awaitable<void> removeProviderProfile(APIClient& client, std::string profileId,
                                                   std::int64_t expectedRevision);
// Up to 120 s.
boost::asio::awaitable<ProviderProfileWorkspaceGrantSummary> createWorkspaceGrant(APIClient& client, std::string profileId,
                                                                                  WorkspaceGrantCreateRequest request);
// The request carries the grant's own revision.
boost::asio::awaitable<ProviderProfileWorkspaceGrantSummary> updateWorkspaceGrant(APIClient& client, std::string profileId,
                                                                                  std::string grantId,
                                                                                  WorkspaceGrantUpdateRequest request);
// The grant's own revision, not the profile's.
boost::asio::awaitable<void> revokeWorkspaceGrant(APIClient& client, std::string profileId, std::string grantId,
                                                  std::int64_t expectedRevision);

} // namespace nuvlo
