#include "Settings/Profile/ProfileSettingsPane.h"

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Personalization/PersonalizationAPI.h"
#include "Settings/Profile/ReactProfileSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

// None when the read failed.
boost::asio::awaitable<std::optional<UserProfile>> readProfile(APIClient& client)
{
    try {
        co_return co_await getUserProfile(client);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

ProfileSettingsPane::ProfileSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void ProfileSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    profileWebView = SettingsPaneBridge::make<ReactProfileSettingsWebView>(webView);
    const auto& bridge = profileWebView;
    bridge->onReady = weakly([](ProfileSettingsPane& self) {
        self.startTask("profile load", self.loadProfileSettingsAndSendInit());
    });
    bridge->onSaveProfile = weakly([](ProfileSettingsPane& self, const std::string& requestId,
                                      const ReactProfileFieldsPayload& fields) {
        self.startTask("profile save", self.saveProfileFields(requestId, fields));
    });
    bridge->onRequestClearProfile = weakly([](ProfileSettingsPane& self, const std::string& requestId) {
        self.startTask("profile deletion", self.presentClearProfileConfirmation(requestId));
    });
}

void ProfileSettingsPane::detach()
{
    detachBridge(profileWebView);
}

boost::asio::awaitable<void> ProfileSettingsPane::loadProfileSettingsAndSendInit()
{
    if (!profileWebView)
        co_return;
    std::function<boost::asio::awaitable<std::optional<UserProfile>>()> read = [this] { return readProfile(client_); };
    auto loading = profileOrder_.load(std::move(read));
    const auto profile = co_await std::move(loading);
    if (!profileWebView)
        co_return;
    if (profile)
        profileWebView->sendInit(*profile);
    else
        profileWebView->sendLoadError("Failed to load Profile settings.");
}

boost::asio::awaitable<void> ProfileSettingsPane::saveProfileFields(std::string requestId,
                                                                             ReactProfileFieldsPayload fields)
{
    const auto bridge = profileWebView;
    if (!bridge)
        co_return;
    const auto underWay = profileOrder_.beginChange();
    std::optional<UserProfile> saved;
    try {
        auto answer = co_await saveUserProfile(client_, fields.toProfileCreate());
        saved = std::move(answer);
    } catch (const std::exception&) {
    }
    if (!saved) {
        bridge->sendIntentResult(requestId, "error", "Failed to save profile.");
        co_return;
    }
    bridge->sendIntentResult(requestId, "success");
    bridge->sendSnapshot(*saved);
}

std::shared_ptr<platform::Alert> ProfileSettingsPane::makeClearProfileConfirmationAlert()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Delete All Personalization Data?");
    alert->setInformativeText("This permanently deletes your profile, writing samples, communication style, and "
                              "contact relationships. This cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Cancel");
    alert->addButton("Delete Everything", true);
    return alert;
}

boost::asio::awaitable<void> ProfileSettingsPane::presentClearProfileConfirmation(std::string requestId)
{
    const auto bridge = profileWebView;
    if (!bridge)
        co_return;
    const auto alert = makeClearProfileConfirmationAlert();
    const auto answer = co_await alert->runModal();
    if (answer != platform::firstButtonResponse + 1) {
        bridge->sendIntentResult(requestId, "canceled");
        co_return;
    }
    const auto underWay = profileOrder_.beginChange();
    bool deleted = false;
    try {
        [[maybe_unused]] auto result = co_await client_.delete_("/user/profile");
        deleted = true;
    } catch (const std::exception&) {
    }
    if (!deleted) {
        bridge->sendIntentResult(requestId, "error", "Failed to delete profile data.");
        co_return;
    }
    bridge->sendIntentResult(requestId, "success");
    UserProfile empty;
    empty.id = "default";
    bridge->sendSnapshot(empty);
}

} // namespace nuvlo
