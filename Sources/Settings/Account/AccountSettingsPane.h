// The settings window's side of the account pane: the initial state once the page is ready, a
// snapshot 150 ms after the model's last change, and the page's account requests, each answered
// with its own id. No native dialog: every outcome reaches the user through the page.
// Each request is answered with its own id once done; the registration's checks answer at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactAccountSettingsWebView;
struct AccountSettingsViewModel;

class AccountSettingsPane final : public SettingsPaneOf<AccountSettingsPane> {
public:
    explicit AccountSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The pane's model, put before the window is built: one over a session of the window's owner
    // (or a test's own). Without one the pane uses the process's session.
    void useAccountSettingsViewModel(std::shared_ptr<AccountSettingsViewModel> model) { accountViewModel = std::move(model); }

private:
    boost::asio::awaitable<void> loadAccountSettingsAndSendInit();
    void performAccountLogin(const std::string& requestId, const std::string& email, const std::string& password);
    void performAccountSignup(const std::string& requestId, const std::string& email, const std::string& password,
                              const std::string& confirmPassword);
    void performAccountGoogleSignIn(const std::string& requestId);
    void performAccountSignOut(const std::string& requestId);
    void performAccountSetApiKeyPreference(const std::string& requestId, const std::string& preference);
    void performAccountDeleteAccount(const std::string& requestId);
    // Runs `step` in a task with the pane's bridge of that moment; none, and nothing runs.
    using AccountRequestStep = std::function<boost::asio::awaitable<void>(
        std::shared_ptr<ReactAccountSettingsWebView>, std::string requestId)>;
    void startAccountRequest(std::string name, const std::string& requestId, AccountRequestStep step);
    // A snapshot 150 ms after the model's last change, while the pane is there.
    void accountModelChanged();

    std::shared_ptr<ReactAccountSettingsWebView> accountWebView;
    std::shared_ptr<AccountSettingsViewModel> accountViewModel;
    std::int64_t accountLoadGeneration = 0;
    runtime::Subscription accountAuthObserverCancellable;
    std::optional<runtime::TaskId> accountSnapshotPending;
};

} // namespace nuvlo
