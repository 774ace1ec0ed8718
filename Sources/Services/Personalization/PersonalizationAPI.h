// The user's profile, writing samples and the communication styles the backend derives from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/CommunicationStyleProfile.h"
#include "Models/UserProfile.h"
#include "Models/UserProfileCreate.h"
#include "Models/WritingSamplesListResponse.h"

namespace nuvlo {

class APIClient;

// The profile, also when the backend wraps it in "profile", "data", "settings" or "user" beside a
// bare top-level id.
boost::asio::awaitable<UserProfile> getUserProfile(APIClient& client);
boost::asio::awaitable<UserProfile> saveUserProfile(APIClient& client, UserProfileCreate profile);

// A context type is a short token ("email_reply", "document", …); none lists every context.
boost::asio::awaitable<WritingSamplesListResponse> listWritingSamples(APIClient& client,
                                                                      std::optional<std::string> contextType,
                                                                      std::int64_t limit, std::int64_t offset);
boost::asio::awaitable<void> addWritingSample(APIClient& client, std::string content, std::string contextType,
                                              std::optional<std::string> recipient);
// Without a recipient the sample's recipient is cleared (sent as null).
boost::asio::awaitable<void> updateWritingSample(APIClient& client, std::string id, std::string content,
                                                 std::string contextType, std::optional<std::string> recipient);
boost::asio::awaitable<void> deleteWritingSample(APIClient& client, std::string id);
// The number of samples deleted. No wait for the backend; an answer outside 200–299 fails with
// APIError::serverError; a failure to send is the platform's error, unchanged.
boost::asio::awaitable<std::int64_t> deleteAllWritingSamples(APIClient& client, std::optional<std::string> contextType);

// The style derived for one context; none when the backend has none (404).
boost::asio::awaitable<std::optional<CommunicationStyleProfile>> getCommunicationStyle(APIClient& client,
                                                                                       std::string contextType);
boost::asio::awaitable<CommunicationStyleProfile> analyzeStyle(APIClient& client, std::string contextType,
                                                               bool forceReanalysis);

} // namespace nuvlo
