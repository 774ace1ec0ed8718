#include "Settings/DateTime/DateTimeSettingsPane.h"

#include <functional>

#include "Models/GeneralSettingsUpdate.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/GeneralSettingsAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/DateTime/ReactDateTimeSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo {

DateTimeSettingsPane::DateTimeSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void DateTimeSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    dateTimeWebView = SettingsPaneBridge::make<ReactDateTimeSettingsWebView>(webView);
    const auto& bridge = dateTimeWebView;
    bridge->onReady = weakly([](DateTimeSettingsPane& self) {
        self.startTask("date and time load", self.loadDateTimeSettingsAndSendInit());
    });
    bridge->onUpdateDateDisplayStyle = weakly(
        [](DateTimeSettingsPane& self, const std::string& requestId, const std::string& style) {
            self.startChange("date and time save", self.putDateDisplayStyle(requestId, style));
        });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void DateTimeSettingsPane::detach()
{
    detachBridge(dateTimeWebView);
}

boost::asio::awaitable<void> DateTimeSettingsPane::loadDateTimeSettingsAndSendInit()
{
    const auto generation = ++dateTimeLoadGeneration;
    std::function<boost::asio::awaitable<std::optional<GeneralSettings>>()> read = [this] { return getGeneralSettings(client_); };
    auto loading = dateTimeOrder_.load(std::move(read));
    const auto settings = co_await std::move(loading);
    if (generation != dateTimeLoadGeneration || !dateTimeWebView)
        co_return;
    if (settings)
        dateTimeWebView->sendInit(settings->dateDisplayStyle);
    else
        dateTimeWebView->sendLoadError("Failed to load Date & Time settings.");
}

boost::asio::awaitable<void> DateTimeSettingsPane::putDateDisplayStyle(std::string requestId, std::string style)
{
    const auto bridge = dateTimeWebView;
    if (!bridge)
        co_return;
    ++dateTimeLoadGeneration;
    const auto change = dateTimeOrder_.beginChange();
    GeneralSettingsUpdate update;
    update.dateDisplayStyle = std::move(style);
    const auto updated = co_await updateGeneralSettings(client_, std::move(update));
    if (!updated) {
        bridge->sendIntentResult(requestId, "error", "Failed to save the date display preference.");
        co_return;
    }
    client_.settingsCaches().cachedGeneralSettings.replace(*updated);
    DateDisplayPreferenceStore::shared().update(DateDisplayPreferenceStore::styleFromSetting(updated->dateDisplayStyle));
    bridge->sendIntentResult(requestId, "success");
    bridge->sendSnapshot(updated->dateDisplayStyle);
}

} // namespace nuvlo
