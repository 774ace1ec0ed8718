// The account pane's state: whether the user is signed in and as whom, the API-key preference, and
// the account's usage in its current period. It mirrors the account session and the preference
// manager, fetches the usage itself with an account client of its own, and formats the period and
// the token total for the page. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/JSON/Date.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Subscription.h"
#include "Services/Auth/APIKeyPreference.h"
#include "Services/Auth/UsageResponse.h"

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo {

class APIKeyPreferenceManager;
class AuthClient;
class AuthService;

struct AccountSettingsViewModel : std::enable_shared_from_this<AccountSettingsViewModel> {
public:
    // Quiet time after the session's last change before the fields are reloaded.
    static constexpr auto sessionDebounce = std::chrono::milliseconds(100);

    // Over the process's account session and preference manager.
    AccountSettingsViewModel();
    // `accountServiceURL`, when given, is where the usage is fetched.
    AccountSettingsViewModel(AuthService& session, APIKeyPreferenceManager& preferences,
                             std::optional<std::string> accountServiceURL = std::nullopt);
    ~AccountSettingsViewModel();

    bool isAuthenticated = false;
    std::string userEmail;
    bool hasLoadedAuthState = false;
    bool isLoadingUsage = false;
    json::Date currentPeriodStart;
    json::Date currentPeriodEnd;
    double totalCostUsd = 0;
    std::int64_t totalInputTokens = 0;
    std::int64_t totalOutputTokens = 0;
    std::map<std::string, ModelUsage> usageByModel;
    // Follows the manager's value; a set shows the caller's choice until the manager's comes back.
    APIKeyPreference apiKeyPreference = APIKeyPreference::useLocalModels;

    // The account session the model mirrors; the pane's requests go to it.
    AuthService& session() const { return session_; }

    // Sent after any field changed; observers read the fields then.
    runtime::EventSubject<>& changed() { return changed_; }

    // The first call starts observing the session; every call copies its state.
    void loadAuthStateIfNeeded();
    void loadFromAuthService();
    // Nothing stored: no request. A failure keeps the figures and prints one line.
    boost::asio::awaitable<void> loadUsage();
    // The session's error passes unchanged; the fields then stay.
    boost::asio::awaitable<void> deleteAccount();
    // Stored here and in the manager; a cloud choice also loads the account state.
    void setAPIKeyPreference(APIKeyPreference preference);
    void selectNuvloCloudAccess();

    // "Mar 1 - Mar 31": both dates as "MMM d" in UTC.
    std::string currentPeriodFormatted() const;
    // 999, 1.0K, 12.3K, 1.0M.
    std::string totalTokensFormatted() const;
    static std::string formatTokenTotal(std::int64_t total);

private:
    void sessionChanged();
    void announce() { changed_.send(); }
    runtime::TaskScope& tasks();
    AuthClient& usageClient();

    AuthService& session_;
    APIKeyPreferenceManager& preferences_;
    runtime::Subscription preferenceObservation_;
    std::optional<std::string> accountServiceURL_;
    std::unique_ptr<AuthClient> client_;
    runtime::EventSubject<> changed_;
    std::vector<runtime::Subscription> sessionObservations_;
    std::optional<std::uint64_t> pendingReload_;
    std::unique_ptr<runtime::TaskScope> tasks_;
};

} // namespace nuvlo
