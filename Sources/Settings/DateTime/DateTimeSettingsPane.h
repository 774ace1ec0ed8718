// The date and time pane: loads the general settings' date display style and saves the one the
// page picks, keeping the caches and the display preference in step. A load reads after the saves
// under way, and again when one begins meanwhile. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactDateTimeSettingsWebView;

class DateTimeSettingsPane final : public SettingsPaneOf<DateTimeSettingsPane> {
public:
    explicit DateTimeSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadDateTimeSettingsAndSendInit();
    boost::asio::awaitable<void> putDateDisplayStyle(std::string requestId, std::string style);

    std::shared_ptr<ReactDateTimeSettingsWebView> dateTimeWebView;
    std::int64_t dateTimeLoadGeneration = 0;
    LoadChangeOrder dateTimeOrder_;
};

} // namespace nuvlo
