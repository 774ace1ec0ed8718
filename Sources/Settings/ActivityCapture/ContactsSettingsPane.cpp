#include "Settings/ActivityCapture/ContactsSettingsPane.h"

#include <functional>

#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/APIRecords.h"
#include "Services/Settings/BehaviorSettingsAPI.h"
#include "Settings/ActivityCapture/ReactMacContactsSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

constexpr const char* contactsLoadFailed = "Failed to load Contacts access.";
constexpr const char* contactsUpdateFailed = "Failed to update Contacts access.";
constexpr const char* contactsNotGranted = "Contacts access was not granted.";

boost::asio::awaitable<MacContactsStatusResponse> fetchMacContactsStatus(APIClient& client)
{
    const auto body = co_await client.get("/personalization/contacts/mac/status");
    co_return json::decodeJSON<MacContactsStatusResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase);
}

boost::asio::awaitable<MacContactsStatusResponse> requestMacContactsAccess(APIClient& client)
{
    const auto body = co_await client.postForData("/personalization/contacts/mac/request-access", std::optional(EmptyBody{}));
    co_return json::decodeJSON<MacContactsStatusResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase);
}

} // namespace

ContactsSettingsPane::ContactsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void ContactsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    macContactsSettingsWebView = SettingsPaneBridge::make<ReactMacContactsSettingsWebView>(webView);
    const auto& bridge = macContactsSettingsWebView;
    using Self = ContactsSettingsPane;
    bridge->onReady = weakly([](Self& self) { self.startTask("contacts load", self.loadMacContactsAndSendInit()); });
    bridge->onUpdateEnabled = weakly([](Self& self, const ReactMacContactsSettingsUpdateRequest& request) {
        self.startChange("contacts update", self.updateMacContactsEnabled(request));
    });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void ContactsSettingsPane::detach()
{
    detachBridge(macContactsSettingsWebView);
}

boost::asio::awaitable<void> ContactsSettingsPane::loadMacContactsAndSendInit()
{
    if (!macContactsSettingsWebView)
        co_return;
    std::function<boost::asio::awaitable<std::optional<MacContactsStatusResponse>>()> read = [this] {
        auto reading = fetchMacContactsStatus(client_);
        return runtime::valueOrNone(std::move(reading));
    };
    auto loading = macContactsOrder_.load(std::move(read));
    const auto status = co_await std::move(loading);
    if (!macContactsSettingsWebView)
        co_return;
    if (status)
        macContactsSettingsWebView->sendInit(ReactMacContactsSettingsWebView::statePayload(*status));
    else
        macContactsSettingsWebView->sendLoadError(contactsLoadFailed);
}

boost::asio::awaitable<void> ContactsSettingsPane::updateMacContactsEnabled(ReactMacContactsSettingsUpdateRequest request)
{
    const auto bridge = macContactsSettingsWebView;
    if (!bridge)
        co_return;
    const auto change = macContactsOrder_.beginChange();
    std::optional<MacContactsStatusResponse> status;
    try {
        if (request.enabled) {
            const auto access = co_await requestMacContactsAccess(client_);
            if (!access.isGranted()) {
                bridge->sendSnapshot(ReactMacContactsSettingsWebView::statePayload(access));
                bridge->sendIntentResult(request.requestId, "error", contactsNotGranted);
                co_return;
            }
        }
        auto stored = updateBehaviorFlag(client_, "allow_mac_contacts_for_generation", request.enabled);
        co_await std::move(stored);
        status = co_await fetchMacContactsStatus(client_);
    } catch (const std::exception&) {
    }
    if (!status) {
        bridge->sendIntentResult(request.requestId, "error", contactsUpdateFailed);
        co_return;
    }
    bridge->sendSnapshot(ReactMacContactsSettingsWebView::statePayload(*status));
    bridge->sendIntentResult(request.requestId, "success");
}

} // namespace nuvlo
