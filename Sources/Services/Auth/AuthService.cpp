#include "Services/Auth/AuthService.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/SystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/APIRecords.h"
#include "Services/Auth/AuthClient.h"
#include "Services/Auth/AuthError.h"
#include "Services/Auth/BearerCredential.h"
#include "Services/Auth/LoginKeychainItems.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Services/Settings/AuthSettingsAPI.h"
#include "Support/LinkPolicy.h"

namespace nuvlo {

namespace {

constexpr std::int64_t storedTokensExpiry = 900;

AuthTokens tokensOf(const StoredAccountCredentials& stored)
{
    return {stored.accessToken, stored.refreshToken, "bearer", storedTokensExpiry};
}

std::string describe(const std::exception& failure)
{
    return failure.what();
}

// Ends one start's browser sign-in once its time is up, unless it ended before.
boost::asio::awaitable<void> browserSignInDeadline(std::weak_ptr<bool> alive, std::uint64_t flow,
                                                   std::function<void(std::uint64_t)> expire)
{
    co_await runtime::sleepFor(AuthService::browserSignInTimeout);
    if (alive.lock())
        expire(flow);
}

} // namespace

AuthService& AuthService::shared()
{
    // Never released: it lives as long as the program, and its creation starts the restore.
    static AuthService* const service = [] {
        auto* made = new AuthService();
        made->startRestore();
        return made;
    }();
    return *service;
}

AuthService::AuthService() : AuthService(Configuration{}) {}

AuthService::AuthService(Configuration configuration)
    : configuration_(std::move(configuration)), keychainItems_(configuration_.log), credentialStore_(makeCredentialStore())
{
}

AccountCredentialStore AuthService::makeCredentialStore()
{
    if (!configuration_.readItem) {
        // The separate items are the login keychain's; the pair itself lives in the vault.
        const AccountKeychainItems* keychain = &keychainItems_;
        vaultAccountItems_ = std::make_unique<VaultAccountItems>(
            CredentialVault::shared(), LoginKeychainItems::namespaced(AccountCredentialStore::defaultAccountKey),
            [keychain](const std::string& key) { return keychain->getFromKeychain(key); },
            [keychain](const std::string& key, const std::string& value) { keychain->saveToKeychain(key, value); },
            [keychain](const std::string& key) { keychain->deleteFromKeychain(key); });
        VaultAccountItems* items = vaultAccountItems_.get();
        configuration_.readItem = [items](const std::string& key) { return items->read(key); };
        configuration_.writeItem = [items](const std::string& key, const std::string& value) { items->write(key, value); };
        configuration_.deleteItem = [items](const std::string& key) { return items->delete_(key); };
    }
    return {LoginKeychainItems::namespaced(AccountCredentialStore::defaultAccountKey),
            LoginKeychainItems::namespaced(AccountCredentialStore::defaultLegacyAccessTokenKey),
            LoginKeychainItems::namespaced(AccountCredentialStore::defaultLegacyRefreshTokenKey),
            configuration_.readItem, configuration_.writeItem, configuration_.deleteItem};
}

AuthService::~AuthService() = default;

AuthClient& AuthService::authClient()
{
    if (!client_)
        client_ = configuration_.accountServiceURL ? std::make_unique<AuthClient>(*configuration_.accountServiceURL)
                                                   : std::make_unique<AuthClient>();
    return *client_;
}

APIClient& AuthService::backend()
{
    return configuration_.backend ? *configuration_.backend : APIClient::shared();
}

runtime::TaskScope& AuthService::tasks()
{
    if (!tasks_)
        tasks_ = std::make_unique<runtime::TaskScope>("AuthService");
    return *tasks_;
}

void AuthService::write(platform::LogLevel level, std::string_view message) const
{
    const auto log = configuration_.log ? configuration_.log : (platform::hasEnvironment() ? platform::environment().systemLog : nullptr);
    if (log)
        platform::SystemLogger(log, "com.nuvlo.client", "AuthService").write(level, message);
}

void AuthService::info(std::string_view message) const { write(platform::LogLevel::info, message); }

void AuthService::error(std::string_view message) const { write(platform::LogLevel::error, message); }

boost::asio::awaitable<AuthUser> AuthService::fetchUser(std::string accessToken)
{
    std::string path = "/auth/me";
    auto request = authClient().get(std::move(path), std::move(accessToken));
    const std::string body = co_await std::move(request);
    co_return AuthClient::decode<AuthUser>(body);
}

boost::asio::awaitable<AuthTokens> AuthService::refreshedTokens(std::string refreshToken)
{
    RefreshTokenRequest request{std::move(refreshToken)};
    std::string path = "/auth/refresh";
    auto sending = authClient().post(std::move(path), std::move(request));
    const std::string body = co_await std::move(sending);
    co_return AuthClient::decode<AuthTokens>(body);
}

void AuthService::saveTokens(const AuthTokens& tokens)
{
    try {
        credentialStore_.persist({tokens.accessToken, tokens.refreshToken});
    } catch (const std::exception& e) {
        // The store keeps its earlier pair; these tokens never make a session.
        error("Failed to store the account tokens: " + describe(e));
        throw AuthError::networkError("Failed to save to keychain");
    }
    // Only once the pair is safe may the older separate items go.
    credentialStore_.deleteItem(credentialStore_.legacyAccessTokenKey);
    credentialStore_.deleteItem(credentialStore_.legacyRefreshTokenKey);
}

boost::asio::awaitable<AuthUser> AuthService::adoptTokens(AuthTokens tokens)
{
    // Stored first: a failed user fetch keeps them for the next restore.
    saveTokens(tokens);
    auto fetching = fetchUser(tokens.accessToken);
    AuthUser user = co_await std::move(fetching);
    currentUser_.set(user);
    state_.set(AuthState::authenticated(user, std::move(tokens)));
    co_return user;
}

AccountCredentialStore::ClearOutcome AuthService::signOutLocally()
{
    const auto outcome = credentialStore_.clear();
    currentUser_.set(std::nullopt);
    state_.set(AuthState::unauthenticated());
    if (outcome == AccountCredentialStore::ClearOutcome::accountKeptInVault)
        error("Signed out, but the vault kept the account");
    return outcome;
}

void AuthService::startRestore()
{
    tasks().spawn("session restore", restoreSession());
}

boost::asio::awaitable<void> AuthService::restoreSession()
{
    co_await loadAuthSettingsFromBackend();
    const auto stored = credentialStore_.load();
    if (!stored) {
        state_.set(AuthState::unauthenticated());
        co_return;
    }
    state_.set(AuthState::loading());
    std::optional<AuthUser> user;
    try {
        auto fetching = fetchUser(stored->accessToken);
        user = co_await std::move(fetching);
    } catch (const std::exception&) {
    }
    if (user) {
        currentUser_.set(*user);
        state_.set(AuthState::authenticated(*user, tokensOf(*stored)));
        co_await syncAuthSettingsToBackend();
        info("Session restored for: " + user->email);
        co_return;
    }
    std::string failure;
    try {
        auto refreshing = refreshedTokens(stored->refreshToken);
        AuthTokens tokens = co_await std::move(refreshing);
        auto adopting = adoptTokens(std::move(tokens));
        const AuthUser refreshed = co_await std::move(adopting);
        co_await syncAuthSettingsToBackend();
        info("Session refreshed for: " + refreshed.email);
        co_return;
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    // A sign-in that finished meanwhile stored its own pair: that session stays.
    if (credentialStore_.load() == stored) {
        credentialStore_.clear();
        state_.set(AuthState::unauthenticated());
        co_await syncAuthSettingsToBackend();
    }
    error("Failed to restore session: " + failure);
}

boost::asio::awaitable<void> AuthService::signIn(SignInWay way, std::string email, std::string password)
{
    state_.set(AuthState::loading());
    std::exception_ptr failure;
    try {
        std::string address = email;
        auto asking = way == SignInWay::login ? authClient().login(std::move(address), std::move(password))
                                              : authClient().registerAccount(std::move(address), std::move(password));
        AuthTokens tokens = co_await std::move(asking);
        auto adopting = adoptTokens(std::move(tokens));
        co_await std::move(adopting);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        state_.set(AuthState::unauthenticated());
        co_await syncAuthSettingsToBackend();
        std::rethrow_exception(failure);
    }
    co_await syncAuthSettingsToBackend();
    info((way == SignInWay::login ? "User logged in: " : "User registered: ") + email);
}

boost::asio::awaitable<void> AuthService::login(std::string email, std::string password)
{
    co_await signIn(SignInWay::login, std::move(email), std::move(password));
}

boost::asio::awaitable<void> AuthService::registerAccount(std::string email, std::string password)
{
    co_await signIn(SignInWay::registration, std::move(email), std::move(password));
}

boost::asio::awaitable<std::string> AuthService::getGoogleAuthURL()
{
    const std::uint64_t flow = ++flowsStarted_;
    pendingFlow_ = flow;
    info("Browser sign-in started");
    tasks().spawn("browser sign-in time-out",
                  browserSignInDeadline(alive_, flow, [this](std::uint64_t expired) {
                      if (pendingFlow_ != expired)
                          return;
                      error("Browser sign-in timed out");
                      pendingFlow_.reset();
                  }));
    std::optional<GoogleAuthStartResponse> start;
    try {
        start = co_await authClient().startGoogleAuth();
    } catch (const std::exception&) {
        // No address, no sign-in to wait for: syncs need not stay blocked.
        if (pendingFlow_ == flow)
            pendingFlow_.reset();
        throw;
    }
    // Both the account pane and the setup page hand this address to the browser.
    if (!LinkPolicy::allows(LinkPolicy::Rule::secureWeb, start->authorizationUrl)) {
        if (pendingFlow_ == flow)
            pendingFlow_.reset();
        throw AuthError::networkError("Invalid authorization URL");
    }
    co_return start->authorizationUrl;
}

void AuthService::endBrowserSignIn()
{
    pendingFlow_.reset();
}

boost::asio::awaitable<bool> AuthService::completeOAuthWithTokens(AuthTokens tokens)
{
    if (!pendingFlow_) {
        info("Sign-in callback dropped: no browser sign-in is pending");
        co_return false;
    }
    // Any page can open a callback: one whose tokens could not be credentials is not the account
    // service's answer, and the sign-in waits on for that.
    if (!isBearerCredential(tokens.accessToken) || !isBearerCredential(tokens.refreshToken)) {
        info("Sign-in callback dropped: its tokens are malformed");
        co_return false;
    }
    // The first callback ends the sign-in; any later one finds nothing pending.
    endBrowserSignIn();
    info("Browser sign-in completing");
    std::optional<AuthUser> user;
    std::exception_ptr failure;
    try {
        auto fetching = fetchUser(tokens.accessToken);
        user = co_await std::move(fetching);
        saveTokens(tokens);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        // Tokens the account service refuses, or the store cannot keep, never replace the session.
        co_await syncAuthSettingsToBackend();
        std::rethrow_exception(failure);
    }
    info("Browser sign-in tokens saved");
    currentUser_.set(*user);
    state_.set(AuthState::authenticated(*user, std::move(tokens)));
    co_await syncAuthSettingsToBackend();
    info("OAuth completed via URL callback for: " + user->email);
    co_return true;
}

boost::asio::awaitable<void> AuthService::refreshUserData()
{
    const auto stored = credentialStore_.load();
    if (!stored)
        throw AuthError::notAuthenticated();
    auto fetching = fetchUser(stored->accessToken);
    const AuthUser user = co_await std::move(fetching);
    currentUser_.set(user);
    if (state_.get().isAuthenticated())
        state_.set(AuthState::authenticated(user, *state_.get().tokens));
    co_await syncAuthSettingsToBackend();
}

boost::asio::awaitable<AccountCredentialStore::ClearOutcome> AuthService::logout()
{
    // A pending browser sign-in would skip the sync and leave the account token with the backend.
    endBrowserSignIn();
    if (const auto stored = credentialStore_.load()) {
        try {
            std::string path = "/auth/logout";
            std::optional<std::string> accessToken = stored->accessToken;
            auto signingOut = authClient().post(std::move(path), EmptyBody{}, std::move(accessToken));
            co_await std::move(signingOut);
        } catch (const std::exception&) {
        }
    }
    const auto outcome = signOutLocally();
    co_await syncAuthSettingsToBackend();
    info("User logged out");
    co_return outcome;
}

boost::asio::awaitable<void> AuthService::deleteAccount()
{
    const auto stored = credentialStore_.load();
    if (!stored)
        throw AuthError::notAuthenticated();
    auto deleting = authClient().deleteAccount(stored->accessToken);
    co_await std::move(deleting);
    endBrowserSignIn();
    signOutLocally();
    co_await syncAuthSettingsToBackend();
    info("User account deleted");
}

boost::asio::awaitable<void> AuthService::syncAuthSettingsToBackend()
{
    if (pendingFlow_) {
        info("Backend sync skipped: a browser sign-in is in progress");
        co_return;
    }
    AuthSettingsUpdate update;
    update.apiKeyPreference = apiKeyPreferenceValue();
    update.isAuthenticated = state_.get().isAuthenticated();
    if (currentUser_.get())
        update.userEmail = currentUser_.get()->email;
    try {
        co_await updateAuthSettings(backend(), std::move(update));
    } catch (const std::exception& e) {
        error("Failed to sync auth settings to backend: " + describe(e));
        co_return;
    }
    try {
        const auto stored = credentialStore_.load();
        auto tokenRequest = state_.get().isAuthenticated() && stored ? setAuthToken(backend(), stored->accessToken)
                                                                     : clearAuthToken(backend());
        co_await std::move(tokenRequest);
        info("Auth settings synced to backend");
    } catch (const std::exception& e) {
        error("Failed to sync auth settings to backend: " + describe(e));
    }
}

APIKeyPreferenceManager* AuthService::preferenceManager() const
{
    if (configuration_.preferences)
        return configuration_.preferences;
    return configuration_.apiKeyPreference ? nullptr : &APIKeyPreferenceManager::shared();
}

std::string AuthService::apiKeyPreferenceValue() const
{
    if (configuration_.apiKeyPreference)
        return configuration_.apiKeyPreference();
    return std::string(rawValue(preferenceManager()->preference.get()));
}

boost::asio::awaitable<void> AuthService::loadAuthSettingsFromBackend()
{
    auto* manager = preferenceManager();
    if (!manager)
        co_return;
    co_await manager->loadPreference();
    write(platform::LogLevel::debug, "Auth settings loaded via APIKeyPreferenceManager");
}

} // namespace nuvlo
