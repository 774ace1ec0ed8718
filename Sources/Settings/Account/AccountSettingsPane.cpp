#include "Settings/Account/AccountSettingsPane.h"

#include "Models/CanonicalText.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Workspace.h"
#include "Services/Auth/AuthService.h"
#include "Services/Auth/CredentialVaultError.h"
#include "Settings/Account/AccountSettingsViewModel.h"
#include "Settings/Account/ReactAccountSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/LinkPolicy.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using AccountBridge = std::shared_ptr<ReactAccountSettingsWebView>;

constexpr auto accountSnapshotDebounce = std::chrono::milliseconds(150);
constexpr std::size_t minimumPasswordCharacters = 8;

// The failure's user-facing text.
std::string accountFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return "Unknown error";
}

// Runs `work`; success, then a snapshot, or the failure's text.
boost::asio::awaitable<void> answerAccountRequest(AccountBridge bridge, std::string requestId,
                                                  std::shared_ptr<AccountSettingsViewModel> model,
                                                  boost::asio::awaitable<void> work)
{
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return bridge->sendIntentResult(requestId, "error", accountFailureText(failure));
    bridge->sendIntentResult(requestId, "success");
    bridge->sendSnapshot(*model);
}

boost::asio::awaitable<void> startBrowserSignInAndAnswer(AccountBridge bridge, std::string requestId,
                                                         std::shared_ptr<AccountSettingsViewModel> model)
{
    std::optional<std::string> address;
    try {
        auto asking = model->session().getGoogleAuthURL();
        address = co_await std::move(asking);
    } catch (const std::exception&) {
    }
    if (!address)
        co_return bridge->sendIntentResult(requestId, "error", "Failed to start Google sign-in.");
    LinkPolicy::open(LinkPolicy::Rule::secureWeb, *address);
    // The snapshots of the model's change tell the page when the sign-in completes.
    bridge->sendIntentResult(requestId, "success", "Complete sign-in in your browser, then return here.");
}

boost::asio::awaitable<void> signOutAndAnswer(AccountBridge bridge, std::string requestId,
                                              std::shared_ptr<AccountSettingsViewModel> model)
{
    auto signingOut = model->session().logout();
    const auto outcome = co_await std::move(signingOut);
    model->loadFromAuthService();
    // Signed out for now; but a vault that kept the account signs the user back in at the next launch.
    if (outcome == AccountCredentialStore::ClearOutcome::accountKeptInVault)
        bridge->sendIntentResult(requestId, "error", CredentialVaultError::unreadable().what());
    else
        bridge->sendIntentResult(requestId, "success");
    bridge->sendSnapshot(*model);
}

boost::asio::awaitable<void> setPreferenceAndAnswer(AccountBridge bridge, std::string requestId,
                                                    std::shared_ptr<AccountSettingsViewModel> model, std::string raw)
{
    const auto chosen = apiKeyPreferenceFromRaw(raw);
    if (!chosen)
        co_return bridge->sendIntentResult(requestId, "error", "Unrecognized preference.");
    if (isNuvloCloudAlias(*chosen))
        model->selectNuvloCloudAccess();
    else
        model->setAPIKeyPreference(*chosen);
    bridge->sendIntentResult(requestId, "success");
    bridge->sendSnapshot(*model);
}

boost::asio::awaitable<void> snapshotWhenQuiet(std::weak_ptr<AccountSettingsPane> weak,
                                               std::function<void(AccountSettingsPane&)> send)
{
    if (!co_await runtime::sleepFor(accountSnapshotDebounce))
        co_return;
    if (const auto self = weak.lock())
        send(*self);
}

} // namespace

AccountSettingsPane::AccountSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void AccountSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    // The process's session only when the window was given none: making it starts its restore.
    if (!accountViewModel)
        accountViewModel = std::make_shared<AccountSettingsViewModel>();
    accountWebView = SettingsPaneBridge::make<ReactAccountSettingsWebView>(webView);
    const auto& bridge = accountWebView;
    bridge->onReady = weakly([](AccountSettingsPane& self) {
        self.startTask("account load", self.loadAccountSettingsAndSendInit());
    });
    bridge->onRequestLogin = weakly([](AccountSettingsPane& self, const std::string& requestId,
                                       const std::string& email, const std::string& password) {
        self.performAccountLogin(requestId, email, password);
    });
    bridge->onRequestSignup = weakly([](AccountSettingsPane& self, const std::string& requestId,
                                        const std::string& email, const std::string& password,
                                        const std::string& confirmPassword) {
        self.performAccountSignup(requestId, email, password, confirmPassword);
    });
    bridge->onRequestGoogleSignIn = weakly([](AccountSettingsPane& self, const std::string& requestId) {
        self.performAccountGoogleSignIn(requestId);
    });
    bridge->onRequestSignOut = weakly([](AccountSettingsPane& self, const std::string& requestId) {
        self.performAccountSignOut(requestId);
    });
    bridge->onRequestSetApiKeyPreference = weakly(
        [](AccountSettingsPane& self, const std::string& requestId, const std::string& preference) {
            self.performAccountSetApiKeyPreference(requestId, preference);
        });
    bridge->onRequestDeleteAccount = weakly([](AccountSettingsPane& self, const std::string& requestId) {
        self.performAccountDeleteAccount(requestId);
    });
    bridge->onMalformedIntent = [](const std::string&) {};
    accountAuthObserverCancellable =
        accountViewModel->changed().subscribe(weakly([](AccountSettingsPane& self) { self.accountModelChanged(); }));
}

void AccountSettingsPane::detach()
{
    detachBridge(accountWebView);
    accountAuthObserverCancellable.cancel();
}

void AccountSettingsPane::accountModelChanged()
{
    if (accountSnapshotPending)
        tasks_.cancel(*accountSnapshotPending);
    accountSnapshotPending = tasks_.spawn("account snapshot", snapshotWhenQuiet(weak_from_this(), [](AccountSettingsPane& self) {
        self.accountSnapshotPending.reset();
        if (self.accountWebView)
            self.accountWebView->sendSnapshot(*self.accountViewModel);
    }));
}

boost::asio::awaitable<void> AccountSettingsPane::loadAccountSettingsAndSendInit()
{
    const auto generation = ++accountLoadGeneration;
    const auto model = accountViewModel;
    model->loadAuthStateIfNeeded();
    if (model->isAuthenticated) {
        auto loading = model->loadUsage();
        co_await std::move(loading);
    }
    if (generation == accountLoadGeneration && accountWebView)
        accountWebView->sendInit(*model);
}

void AccountSettingsPane::startAccountRequest(std::string name, const std::string& requestId, AccountRequestStep step)
{
    startTask(std::move(name), [](std::weak_ptr<AccountSettingsPane> weak, std::string requestId,
                                  AccountRequestStep step) -> boost::asio::awaitable<void> {
        const auto self = weak.lock();
        // The bridge of the moment the task starts: a window closed meanwhile gets no answer.
        auto bridge = self ? self->accountWebView : nullptr;
        if (!bridge)
            co_return;
        auto running = step(std::move(bridge), std::move(requestId));
        co_await std::move(running);
    }(weak_from_this(), requestId, std::move(step)));
}

void AccountSettingsPane::performAccountLogin(const std::string& requestId, const std::string& email,
                                                        const std::string& password)
{
    startAccountRequest("account sign-in", requestId, [model = accountViewModel, email, password](AccountBridge bridge, std::string id) {
        return answerAccountRequest(std::move(bridge), std::move(id), model, model->session().login(email, password));
    });
}

void AccountSettingsPane::performAccountSignup(const std::string& requestId, const std::string& email,
                                                         const std::string& password, const std::string& confirmPassword)
{
    const auto bridge = accountWebView;
    if (!bridge)
        return;
    if (!canonicallyEqual(password, confirmPassword))
        return bridge->sendIntentResult(requestId, "error", "Passwords don't match");
    if (characterCount(password) < minimumPasswordCharacters)
        return bridge->sendIntentResult(requestId, "error", "Password must be at least 8 characters");
    const auto model = accountViewModel;
    startTask("account registration", answerAccountRequest(bridge, requestId, model, model->session().registerAccount(email, password)));
}

void AccountSettingsPane::performAccountGoogleSignIn(const std::string& requestId)
{
    startAccountRequest("account browser sign-in", requestId, [model = accountViewModel](AccountBridge bridge, std::string id) {
        return startBrowserSignInAndAnswer(std::move(bridge), std::move(id), model);
    });
}

void AccountSettingsPane::performAccountSignOut(const std::string& requestId)
{
    startAccountRequest("account sign-out", requestId, [model = accountViewModel](AccountBridge bridge, std::string id) {
        return signOutAndAnswer(std::move(bridge), std::move(id), model);
    });
}

void AccountSettingsPane::performAccountSetApiKeyPreference(const std::string& requestId,
                                                                      const std::string& preference)
{
    startAccountRequest("account key preference", requestId, [model = accountViewModel, preference](AccountBridge bridge, std::string id) {
        return setPreferenceAndAnswer(std::move(bridge), std::move(id), model, preference);
    });
}

void AccountSettingsPane::performAccountDeleteAccount(const std::string& requestId)
{
    startAccountRequest("account deletion", requestId, [model = accountViewModel](AccountBridge bridge, std::string id) {
        return answerAccountRequest(std::move(bridge), std::move(id), model, model->deleteAccount());
    });
}

} // namespace nuvlo
