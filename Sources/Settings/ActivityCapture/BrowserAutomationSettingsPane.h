// The settings window's wiring of the browser-automation pane: each intent changes one setting
// (or runs one action), the record is read again, and the page gets the state, then the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactBrowserAutomationSettingsWebView;
class BrowserAutomationSettingsViewModel;
struct BrowserAutomationSettings;
struct UpdateBrowserAutomationSettingsRequest;

class BrowserAutomationSettingsPane final : public SettingsPaneOf<BrowserAutomationSettingsPane> {
public:
    explicit BrowserAutomationSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    using BrowserAutomationApply = std::function<boost::asio::awaitable<void>(BrowserAutomationSettingsViewModel&)>;
    using BrowserAutomationTest = std::function<bool(const BrowserAutomationSettings&)>;
    boost::asio::awaitable<void> loadBrowserAutomationSettingsAndSendInit();
    // A settings update, judged by `isSuccessful` on the answered record.
    void performBrowserAutomationUpdate(const std::string& requestId, UpdateBrowserAutomationSettingsRequest request,
                                        BrowserAutomationTest isSuccessful, std::string failureMessage);
    // An action, judged by the view model's error text alone.
    void performBrowserAutomationAction(const std::string& requestId, BrowserAutomationApply apply);
    // The intent that sets one field of the request, judged by the same field of the answered record.
    template <class Value>
    static auto browserSettingIntent(std::optional<Value> UpdateBrowserAutomationSettingsRequest::*requestField,
                                     Value BrowserAutomationSettings::*recordField, const char* failureMessage);
    // Without a test the intent is an action.
    boost::asio::awaitable<void> runBrowserAutomationIntent(std::string requestId, BrowserAutomationApply apply,
                                                            BrowserAutomationTest isSuccessful, std::string failureMessage);

    std::shared_ptr<ReactBrowserAutomationSettingsWebView> browserAutomationWebView;
    std::shared_ptr<BrowserAutomationSettingsViewModel> browserAutomationViewModel;
    std::int64_t browserAutomationLoadGeneration = 0;
};

} // namespace nuvlo
