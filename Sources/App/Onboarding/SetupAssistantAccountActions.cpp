#include "App/Onboarding/SetupAssistantAccountActions.h"

#include "App/Onboarding/SetupAccountCredentialValidation.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPageHost.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Auth/AuthService.h"
#include "Support/LinkPolicy.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using SetupPage = std::weak_ptr<SetupAssistantWebView>;
using RequestId = std::optional<std::string>;
using Payload = std::optional<boost::json::object>;

enum class AccountWay { login, signup };

std::string accountField(const Payload& payload, std::string_view key)
{
    return payload ? json::stringMember(*payload, key).value_or("") : "";
}

boost::asio::awaitable<void> signInFromSetup(SetupPage page, RequestId requestId, AuthService& auth, AccountWay way,
                                             std::string email, std::string password)
{
    try {
        if (way == AccountWay::login)
            co_await auth.login(std::move(email), std::move(password));
        else
            co_await auth.registerAccount(std::move(email), std::move(password));
    } catch (const std::exception& error) {
        SetupAssistantWebView::answer(page, requestId, "failed", error.what());
        co_return;
    }
    SetupAssistantWebView::answer(page, requestId, "executed", way == AccountWay::login ? "Signed in." : "Account created.",
                                  SetupAssistantAccountActions::accountStatePayload(auth));
}

boost::asio::awaitable<void> googleSignInFromSetup(SetupPage page, RequestId requestId, AuthService& auth)
{
    std::string failure;
    try {
        // The service gives only a web address; any other ended the sign-in there.
        const auto address = co_await auth.getGoogleAuthURL();
        LinkPolicy::open(LinkPolicy::Rule::secureWeb, address);
        SetupAssistantWebView::answer(page, requestId, "executed", "Finish signing in with Google in your browser, then come back here.");
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    DevLogger::shared().error("[SetupAssistantWebView] Failed to start Google sign-in: " + failure, SetupPageHost::logContext);
    SetupAssistantWebView::answer(page, requestId, "failed", "I couldn\u2019t start Google sign-in.");
}

boost::asio::awaitable<void> refreshFromSetup(SetupPage page, RequestId requestId, AuthService& auth)
{
    if (!auth.state().get().isAuthenticated()) {
        SetupAssistantWebView::answer(page, requestId, "executed", "Not signed in yet.",
                                      SetupAssistantAccountActions::accountStatePayload(auth));
        co_return;
    }
    try {
        co_await auth.refreshUserData();
    } catch (const std::exception& error) {
        SetupAssistantWebView::answer(page, requestId, "failed", error.what());
        co_return;
    }
    SetupAssistantWebView::answer(page, requestId, "executed", "Account refreshed.", SetupAssistantAccountActions::accountStatePayload(auth));
}

SetupAssistantWebView::PageAction credentialAction(SetupAssistantActionServices services, AccountWay way)
{
    return [services, way](SetupAssistantWebView& page, const Payload& payload, const RequestId& requestId) {
        auto email = std::string(trimmingWhiteSpace(accountField(payload, "email")));
        auto password = accountField(payload, "password");
        const auto problem = way == AccountWay::login
                                 ? SetupAccountCredentialValidation::loginError(email, password)
                                 : SetupAccountCredentialValidation::signupError(email, password,
                                                                                 accountField(payload, "confirmPassword"));
        if (problem) {
            page.dispatchActionResult(requestId, "failed", *problem);
            return;
        }
        services.tasks->spawn("setup account sign-in", signInFromSetup(page.weak_from_this(), requestId, services.auth(), way,
                                                                       std::move(email), std::move(password)));
    };
}

} // namespace

boost::json::object SetupAssistantAccountActions::accountStatePayload(AuthService& auth)
{
    return {{"isAuthenticated", auth.state().get().isAuthenticated()}};
}

void SetupAssistantAccountActions::install(SetupAssistantWebView& page, const SetupAssistantActionServices& services)
{
    page.suppliedActions["setupAccountLogin"] = credentialAction(services, AccountWay::login);
    page.suppliedActions["setupAccountSignup"] = credentialAction(services, AccountWay::signup);
    page.suppliedActions["setupAccountGoogleSignIn"] = [services](SetupAssistantWebView& page, const Payload&,
                                                                  const RequestId& requestId) {
        services.tasks->spawn("setup Google sign-in", googleSignInFromSetup(page.weak_from_this(), requestId, services.auth()));
    };
    page.suppliedActions["setupAccountRefresh"] = [services](SetupAssistantWebView& page, const Payload&,
                                                             const RequestId& requestId) {
        services.tasks->spawn("setup account refresh", refreshFromSetup(page.weak_from_this(), requestId, services.auth()));
    };
}

} // namespace nuvlo
