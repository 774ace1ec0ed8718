#include "Settings/Account/AccountSettingsViewModel.h"

#include <fmt/format.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Auth/AuthClient.h"
#include "Services/Auth/AuthService.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo {

namespace {

UDate icuDate(const json::Date& date)
{
    return static_cast<UDate>(date.seconds().time_since_epoch().count()) * 1000.0
        + std::chrono::duration<double, std::milli>(date.fraction()).count();
}

json::Date now()
{
    return json::Date(runtime::Runtime::current().clock().wallNow());
}

// Reloads the fields once the session has been quiet for the debounce time.
boost::asio::awaitable<void> reloadWhenQuiet(std::weak_ptr<AccountSettingsViewModel> weak)
{
    if (!co_await runtime::sleepFor(AccountSettingsViewModel::sessionDebounce))
        co_return;
    const auto model = weak.lock();
    if (!model)
        co_return;
    const bool wasAuthenticated = model->isAuthenticated;
    model->loadFromAuthService();
    if (model->isAuthenticated && !wasAuthenticated) {
        auto loading = model->loadUsage();
        co_await std::move(loading);
    }
}

} // namespace

AccountSettingsViewModel::AccountSettingsViewModel()
    : AccountSettingsViewModel(AuthService::shared(), APIKeyPreferenceManager::shared())
{
}

AccountSettingsViewModel::AccountSettingsViewModel(AuthService& session, APIKeyPreferenceManager& preferences,
                                                   std::optional<std::string> accountServiceURL)
    : currentPeriodStart(now()), currentPeriodEnd(currentPeriodStart), apiKeyPreference(preferences.preference.get()),
      session_(session), preferences_(preferences), accountServiceURL_(std::move(accountServiceURL))
{
    preferenceObservation_ = preferences_.preference.subscribeToChanges([this](APIKeyPreference preference) {
        apiKeyPreference = preference;
        announce();
    });
}

AccountSettingsViewModel::~AccountSettingsViewModel() = default;

runtime::TaskScope& AccountSettingsViewModel::tasks()
{
    if (!tasks_)
        tasks_ = std::make_unique<runtime::TaskScope>("AccountSettingsViewModel");
    return *tasks_;
}

AuthClient& AccountSettingsViewModel::usageClient()
{
    if (!client_)
        client_ = accountServiceURL_ ? std::make_unique<AuthClient>(*accountServiceURL_) : std::make_unique<AuthClient>();
    return *client_;
}

void AccountSettingsViewModel::loadAuthStateIfNeeded()
{
    if (!hasLoadedAuthState) {
        hasLoadedAuthState = true;
        sessionObservations_.push_back(session_.state().subscribeToChanges([this](const AuthState&) { sessionChanged(); }));
        sessionObservations_.push_back(
            session_.currentUser().subscribeToChanges([this](const std::optional<AuthUser>&) { sessionChanged(); }));
        announce();
    }
    loadFromAuthService();
}

void AccountSettingsViewModel::sessionChanged()
{
    if (pendingReload_)
        tasks().cancel(*pendingReload_);
    pendingReload_ = tasks().spawn("account session reload", reloadWhenQuiet(weak_from_this()));
}

void AccountSettingsViewModel::loadFromAuthService()
{
    isAuthenticated = session_.state().get().isAuthenticated();
    apiKeyPreference = preferences_.preference.get();
    const auto& user = session_.currentUser().get();
    userEmail = user ? user->email : std::string();
    announce();
}

boost::asio::awaitable<void> AccountSettingsViewModel::loadUsage()
{
    const auto stored = session_.credentialStore().load();
    if (!stored)
        co_return;
    isLoadingUsage = true;
    announce();
    std::optional<UsageResponse> usage;
    try {
        std::string path = "/usage/current";
        std::optional<std::string> accessToken = stored->accessToken;
        auto asking = usageClient().get(std::move(path), std::move(accessToken));
        const std::string body = co_await std::move(asking);
        usage = AuthClient::decode<UsageResponse>(body);
    } catch (const std::exception& error) {
        if (platform::hasEnvironment())
            platform::environment().processInfo->standardOutput().write("Failed to load usage: " + std::string(error.what()) + "\n");
    }
    if (usage) {
        currentPeriodStart = usage->periodStart.date;
        currentPeriodEnd = usage->periodEnd.date;
        totalCostUsd = usage->totalCostUsd;
        totalInputTokens = usage->totalInputTokens;
        totalOutputTokens = usage->totalOutputTokens;
        usageByModel = std::move(usage->usageByModel);
    }
    isLoadingUsage = false;
    announce();
}

boost::asio::awaitable<void> AccountSettingsViewModel::deleteAccount()
{
    auto deleting = session_.deleteAccount();
    co_await std::move(deleting);
    loadFromAuthService();
}

void AccountSettingsViewModel::setAPIKeyPreference(APIKeyPreference preference)
{
    apiKeyPreference = preference;
    announce();
    preferences_.setPreference(preference);
    if (isNuvloCloudAlias(preference))
        loadAuthStateIfNeeded();
}

void AccountSettingsViewModel::selectNuvloCloudAccess()
{
    setAPIKeyPreference(APIKeyPreference::useNuvloCloud);
    loadAuthStateIfNeeded();
}

std::string AccountSettingsViewModel::currentPeriodFormatted() const
{
    const auto& format = SharedDateFormatters::monthDayInUTC();
    return format.format(icuDate(currentPeriodStart)) + " - " + format.format(icuDate(currentPeriodEnd));
}

std::string AccountSettingsViewModel::totalTokensFormatted() const
{
    return formatTokenTotal(totalInputTokens + totalOutputTokens);
}

std::string AccountSettingsViewModel::formatTokenTotal(std::int64_t total)
{
    if (total >= 1'000'000)
        return fmt::format("{:.1f}M", static_cast<double>(total) / 1'000'000.0);
    if (total >= 1'000)
        return fmt::format("{:.1f}K", static_cast<double>(total) / 1'000.0);
    return std::to_string(total);
}

} // namespace nuvlo
