// The HTTP client of the account service: sign-up, sign-in, the browser sign-in address, any GET or
// POST its owners perform (current user, refresh, sign-out, usage) and account deletion. It has
// its own session, so the backend's host token can never reach the account service, and it keeps
// "Authorization" only on hops to the base address's origin. It holds no tokens and never retries.
// Failures: AuthError, a NetworkError of the transport unchanged, or a DecodingError of a success
// body unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Platform/JSON/Coding.h"
#include "Platform/Network/TlsTrust.h"
#include "Services/Auth/AccountAnswers.h"
#include "Services/Auth/AccountRequests.h"
#include "Services/Auth/AuthTokens.h"

namespace nuvlo::net {
class HttpSession;
}

namespace nuvlo {

class AuthClient {
public:
    // The defaults key of the base address, set over the build's default.
    static constexpr std::string_view baseURLDefaultsKey = "AuthServiceBaseURL";
    static constexpr std::string_view defaultBaseURL = "https://accounts.nuvlo.app";

    // The base address from the run profile's defaults, or the build's default.
    AuthClient();
    // Scheme and host (and port), no trailing slash.
    explicit AuthClient(std::string baseURL);
    // `trust` beside the system's authorities: for a test's own stand-in.
    AuthClient(std::string baseURL, net::TlsTrust trust);
    ~AuthClient();
    AuthClient(const AuthClient&) = delete;
    AuthClient& operator=(const AuthClient&) = delete;

    const std::string& baseURL() const { return baseURL_; }

    // The raw body of a successful answer. A token is sent as "Bearer <token>".
    boost::asio::awaitable<std::string> get(std::string path, std::optional<std::string> accessToken = std::nullopt);
    template <class Body>
    boost::asio::awaitable<std::string> post(std::string path, Body body, std::optional<std::string> accessToken = std::nullopt);

    boost::asio::awaitable<AuthTokens> registerAccount(std::string email, std::string password);
    boost::asio::awaitable<AuthTokens> login(std::string email, std::string password);
    boost::asio::awaitable<GoogleAuthStartResponse> startGoogleAuth();
    boost::asio::awaitable<DeleteAccountResponse> deleteAccount(std::string accessToken);

    // The client's decoder, for the answers its owners read through get and post.
    template <class T> static T decode(std::string_view body) { return json::decodeJSON<T>(body); }

private:
    enum class SignInKind { signUp, signIn };

    boost::asio::awaitable<std::string> postJSON(std::string path, std::string body, std::optional<std::string> accessToken);
    boost::asio::awaitable<AuthTokens> signIn(SignInKind kind, std::string email, std::string password);

    std::string baseURL_;
    std::unique_ptr<net::HttpSession> session_;
};

template <class Body>
boost::asio::awaitable<std::string> AuthClient::post(std::string path, Body body, std::optional<std::string> accessToken)
{
    // An encoding failure is thrown before anything is sent.
    std::string encoded = json::encodeJSON(body);
    auto sending = postJSON(std::move(path), std::move(encoded), std::move(accessToken));
    std::string answer = co_await std::move(sending);
    co_return answer;
}

} // namespace nuvlo
