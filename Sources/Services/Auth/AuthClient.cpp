#include "Services/Auth/AuthClient.h"

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/URLOrigin.h"
#include "Platform/UserDefaults.h"
#include "Services/Auth/AuthError.h"
#include "Support/LinkPolicy.h"
#include "Support/RunProfileValues.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

std::string configuredAuthBaseURL()
{
    if (const auto defaults = RunProfileValues::userDefaults()) {
        const auto value = defaults->value(AuthClient::baseURLDefaultsKey);
        if (value && value->is_string() && !value->as_string().empty())
            return std::string(value->as_string());
    }
    return std::string(AuthClient::defaultBaseURL);
}

// Tokens travel only encrypted, or to this machine.
void requireUsableURL(const std::string& url)
{
    if (!LinkPolicy::allows(LinkPolicy::Rule::secureWebOrLoopback, url))
        throw AuthError::networkError("Invalid URL");
}

void setAuthBearer(net::HttpRequest& request, const std::optional<std::string>& accessToken)
{
    if (accessToken)
        request.headers.set("Authorization", "Bearer " + *accessToken);
}

// Transport failures pass unchanged, except an answer that is no HTTP at all.
boost::asio::awaitable<net::HttpResponse> authExchange(net::HttpSession& session, net::HttpRequest request)
{
    try {
        net::HttpResponse response = co_await session.send(std::move(request));
        co_return response;
    } catch (const net::NetworkError& error) {
        if (error.kind() != net::NetworkFailure::badResponse)
            throw;
    }
    throw AuthError::networkError("Invalid response");
}

template <class FailureBody, class MakeError>
void throwFailureStatus(const net::HttpResponse& response, MakeError&& makeError)
{
    if (response.status == 401)
        throw AuthError::tokenExpired();
    if (response.status < 400)
        return;
    std::optional<FailureBody> failure;
    try {
        failure = json::decodeJSON<FailureBody>(response.body);
    } catch (const std::exception&) {
    }
    if (failure)
        throw makeError(*failure);
    throw AuthError::serverError(response.status);
}

} // namespace

AuthClient::AuthClient() : AuthClient(configuredAuthBaseURL()) {}

AuthClient::AuthClient(std::string baseURL) : AuthClient(std::move(baseURL), net::TlsTrust{}) {}

AuthClient::AuthClient(std::string baseURL, net::TlsTrust trust)
    : baseURL_(std::move(baseURL)),
      session_(std::make_unique<net::HttpSession>(
          [base = baseURL_](net::HttpRequest& hop) {
              // A redirect elsewhere never carries the account's token, even back and forth.
              if (!net::sameOrigin(std::string_view(hop.url), std::string_view(base)))
                  hop.headers.remove("Authorization");
          },
          10, std::move(trust)))
{
}

AuthClient::~AuthClient() = default;

boost::asio::awaitable<std::string> AuthClient::get(std::string path, std::optional<std::string> accessToken)
{
    net::HttpRequest request;
    request.url = baseURL_ + path;
    requireUsableURL(request.url);
    request.timeout = 30s;
    setAuthBearer(request, accessToken);
    const net::HttpResponse response = co_await authExchange(*session_, std::move(request));
    if (response.status == 401)
        throw AuthError::tokenExpired();
    if (response.status >= 400)
        throw AuthError::serverError(response.status);
    co_return response.body;
}

boost::asio::awaitable<std::string> AuthClient::postJSON(std::string path, std::string body, std::optional<std::string> accessToken)
{
    net::HttpRequest request;
    request.method = "POST";
    request.url = baseURL_ + path;
    requireUsableURL(request.url);
    request.headers.set("Content-Type", "application/json");
    setAuthBearer(request, accessToken);
    request.body = std::move(body);
    const net::HttpResponse response = co_await authExchange(*session_, std::move(request));
    throwFailureStatus<ErrorResponse>(response, [](const ErrorResponse& failure) { return AuthError::networkError(failure.error); });
    co_return response.body;
}

boost::asio::awaitable<AuthTokens> AuthClient::signIn(SignInKind kind, std::string email, std::string password)
{
    std::string path = kind == SignInKind::signUp ? "/auth/register/email" : "/auth/login/email";
    LoginRequest request{std::move(email), std::move(password)};
    auto sending = post(std::move(path), std::move(request));
    const std::string body = co_await std::move(sending);
    try {
        co_return decode<AuthTokens>(body);
    } catch (const std::exception&) {
    }
    std::optional<ErrorResponse> failure;
    try {
        failure = json::decodeJSON<ErrorResponse>(body);
    } catch (const std::exception&) {
    }
    if (!failure)
        throw AuthError::networkError("Failed to decode response");
    if (kind == SignInKind::signUp && failure->error.find("already registered") != std::string::npos)
        throw AuthError::emailAlreadyRegistered();
    if (kind == SignInKind::signIn && failure->error.find("Invalid") != std::string::npos)
        throw AuthError::invalidCredentials();
    throw AuthError::networkError(failure->error);
}

boost::asio::awaitable<AuthTokens> AuthClient::registerAccount(std::string email, std::string password)
{
    return signIn(SignInKind::signUp, std::move(email), std::move(password));
}

boost::asio::awaitable<AuthTokens> AuthClient::login(std::string email, std::string password)
{
    return signIn(SignInKind::signIn, std::move(email), std::move(password));
}

boost::asio::awaitable<GoogleAuthStartResponse> AuthClient::startGoogleAuth()
{
    std::string path = "/auth/google/start";
    auto asking = get(std::move(path));
    const std::string body = co_await std::move(asking);
    co_return decode<GoogleAuthStartResponse>(body);
}

boost::asio::awaitable<DeleteAccountResponse> AuthClient::deleteAccount(std::string accessToken)
{
    net::HttpRequest request;
    request.method = "DELETE";
    request.url = baseURL_ + "/account";
    requireUsableURL(request.url);
    setAuthBearer(request, accessToken);
    const net::HttpResponse response = co_await authExchange(*session_, std::move(request));
    throwFailureStatus<DeleteAccountBlockedResponse>(
        response, [](const DeleteAccountBlockedResponse& failure) { return AuthError::accountDeletionBlocked(failure.message); });
    co_return decode<DeleteAccountResponse>(response.body);
}

} // namespace nuvlo
