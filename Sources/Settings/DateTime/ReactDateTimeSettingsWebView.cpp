#include "Settings/DateTime/ReactDateTimeSettingsWebView.h"

namespace nuvlo {

void ReactDateTimeSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto style = stringValue(body, "dateDisplayStyle");
    if (type == "updateDateDisplayStyle" && requestId && style && (*style == "relative" || *style == "absolute"))
        fire(onUpdateDateDisplayStyle, *requestId, *style);
    else
        malformed(type);
}

void ReactDateTimeSettingsWebView::sendInit(const std::string& dateDisplayStyle) const
{
    SettingsPaneBridge::sendInit({{"dateDisplayStyle", dateDisplayStyle}});
}

void ReactDateTimeSettingsWebView::sendSnapshot(const std::string& dateDisplayStyle) const
{
    SettingsPaneBridge::sendSnapshot({{"dateDisplayStyle", dateDisplayStyle}});
}

} // namespace nuvlo
