// The one owner of the user's session with the account service: e-mail sign-in and sign-up, the
// browser sign-in and its completion, the session restore, the user record, sign-out and deletion.
// It keeps the account's tokens in the credential store, publishes the state and the current user,
// and after each change tells the local backend whether the user is signed in. Main thread only.
// No token, password, code or state value is ever logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"
#include "Services/Auth/AccountCredentialStore.h"
#include "Services/Auth/AccountKeychainItems.h"
#include "Services/Auth/AuthState.h"
#include "Services/Auth/VaultAccountItems.h"

namespace nuvlo::platform {
class SystemLog;
enum class LogLevel;
}

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo {

class APIClient;
class APIKeyPreferenceManager;
class AuthClient;

class AuthService {
public:
    struct Configuration {
        // The account service's base address; the client's own setting when none.
        std::optional<std::string> accountServiceURL;
        // The backend the account settings are synced to; the process's client when none.
        APIClient* backend = nullptr;
        // The items the token pair is kept in; the vault's account items when none.
        AccountCredentialStore::ReadItem readItem;
        AccountCredentialStore::WriteItem writeItem;
        AccountCredentialStore::DeleteItem deleteItem;
        // The wire value of the API-key preference the sync sends; the preference manager's when none.
        std::function<std::string()> apiKeyPreference;
        // The manager the restore loads the preference through and the sync reads it from; the
        // process's when none (and no value above is given).
        APIKeyPreferenceManager* preferences = nullptr;
        std::shared_ptr<platform::SystemLog> log;
    };

    // How long a started browser sign-in waits for its callback.
    static constexpr auto browserSignInTimeout = std::chrono::seconds(300);

    // Made on first use, which starts the session restore.
    static AuthService& shared();
    AuthService();
    explicit AuthService(Configuration configuration);
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    AccountCredentialStore& credentialStore() { return credentialStore_; }
    runtime::Observable<AuthState>& state() { return state_; }
    runtime::Observable<std::optional<AuthUser>>& currentUser() { return currentUser_; }
    bool browserSignInPending() const { return pendingFlow_.has_value(); }

    // Nothing stored: no request and no sync. A refused access token falls back to the refresh
    // token; a failed refresh signs out, unless the stored pair changed meanwhile. Never fails.
    boost::asio::awaitable<void> restoreSession();
    // The restore in a task of the service's own; nothing awaits it.
    void startRestore();
    boost::asio::awaitable<void> login(std::string email, std::string password);
    boost::asio::awaitable<void> registerAccount(std::string email, std::string password);
    // Starts a browser sign-in and gives the address to open, always an "https" address with a host:
    // any other address ends the sign-in at once and fails. Each start ends by its own time-out.
    boost::asio::awaitable<std::string> getGoogleAuthURL();
    // The browser sign-in's tokens. Only the first callback of a pending sign-in this process
    // started counts, and only with tokens that can be bearer credentials: any other is refused
    // and the sign-in goes on waiting. The tokens are stored only once "/auth/me" accepts them.
    // True when the tokens ended the sign-in; false when they were refused, with nothing sent.
    boost::asio::awaitable<bool> completeOAuthWithTokens(AuthTokens tokens);
    boost::asio::awaitable<void> refreshUserData();
    // Says whether the vault kept the account (an unreadable vault drops it at its next load).
    boost::asio::awaitable<AccountCredentialStore::ClearOutcome> logout();
    boost::asio::awaitable<void> deleteAccount();

private:
    enum class SignInWay { login, registration };

    boost::asio::awaitable<void> signIn(SignInWay way, std::string email, std::string password);
    boost::asio::awaitable<AuthUser> fetchUser(std::string accessToken);
    boost::asio::awaitable<AuthTokens> refreshedTokens(std::string refreshToken);
    AccountCredentialStore makeCredentialStore();
    // A store that cannot keep the pair fails it with a keychain network error, after logging.
    void saveTokens(const AuthTokens& tokens);
    // Stores the tokens, then signs in as the user they belong to.
    boost::asio::awaitable<AuthUser> adoptTokens(AuthTokens tokens);
    void endBrowserSignIn();
    AccountCredentialStore::ClearOutcome signOutLocally();
    boost::asio::awaitable<void> syncAuthSettingsToBackend();
    boost::asio::awaitable<void> loadAuthSettingsFromBackend();
    // None when the configuration gives the preference's value itself.
    APIKeyPreferenceManager* preferenceManager() const;
    std::string apiKeyPreferenceValue() const;
    AuthClient& authClient();
    APIClient& backend();
    runtime::TaskScope& tasks();
    void write(platform::LogLevel level, std::string_view message) const;
    void info(std::string_view message) const;
    void error(std::string_view message) const;

    Configuration configuration_;
    // The older separate items, with the session's own texts.
    AccountKeychainItems keychainItems_;
    std::unique_ptr<VaultAccountItems> vaultAccountItems_;
    AccountCredentialStore credentialStore_;
    runtime::Observable<AuthState> state_;
    runtime::Observable<std::optional<AuthUser>> currentUser_;
    // The pending browser sign-in's number; each start gets a new one.
    std::optional<std::uint64_t> pendingFlow_;
    std::uint64_t flowsStarted_ = 0;
    std::unique_ptr<AuthClient> client_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<runtime::TaskScope> tasks_;
};

} // namespace nuvlo
