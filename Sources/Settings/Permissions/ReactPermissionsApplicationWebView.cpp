#include "Settings/Permissions/ReactPermissionsApplicationWebView.h"

#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"

namespace nuvlo {

void ReactPermissionsApplicationWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto kind = stringValue(body, "kind");
    if (type == "requestPermissionStatus" && requestId)
        fire(onRequestPermissionStatus, *requestId);
    else if (type == "requestPermission" && requestId && kind)
        fire(onRequestPermission, *requestId, *kind);
    else if (type == "openSystemSettings" && requestId && kind)
        fire(onOpenSystemSettings, *requestId, *kind);
    else
        malformed(type);
}

SettingsPaneBridge::Body ReactPermissionsApplicationWebView::statePayload(const SetupPermissionsStatusSnapshot& snapshot)
{
    return {{"permissions", boost::json::object{{"microphone", snapshot.microphone},
                                                {"accessibility", snapshot.accessibility},
                                                {"inputMonitoring", snapshot.inputMonitoring},
                                                {"screenRecording", snapshot.screenRecording},
                                                {"appleEvents", snapshot.appleEvents}}}};
}

void ReactPermissionsApplicationWebView::sendInit(const SetupPermissionsStatusSnapshot& snapshot) const
{
    SettingsPaneBridge::sendInit(statePayload(snapshot));
}

void ReactPermissionsApplicationWebView::sendSnapshot(const SetupPermissionsStatusSnapshot& snapshot) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(snapshot));
}

} // namespace nuvlo
