#include "Settings/Profile/ReactProfileSettingsWebView.h"

namespace nuvlo {

void ReactProfileSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (type == "saveProfile" && requestId) {
        if (const auto* profile = objectValue(body, "profile"))
            return fire(onSaveProfile, *requestId, ReactProfileFieldsPayload::fromRaw(*profile));
    } else if (type == "requestClearProfile" && requestId) {
        return fire(onRequestClearProfile, *requestId);
    }
    malformed(type);
}

void ReactProfileSettingsWebView::sendInit(const UserProfile& profile) const
{
    SettingsPaneBridge::sendInit({{"profile", ReactProfileFieldsPayload::pageProfile(profile)}});
}

void ReactProfileSettingsWebView::sendSnapshot(const UserProfile& profile) const
{
    SettingsPaneBridge::sendSnapshot({{"profile", ReactProfileFieldsPayload::pageProfile(profile)}});
}

} // namespace nuvlo
