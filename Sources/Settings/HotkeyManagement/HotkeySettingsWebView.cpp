#include "Settings/HotkeyManagement/HotkeySettingsWebView.h"

#include <boost/json/array.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Settings/HotkeyManagement/SystemShortcutConflictDetector.h"

namespace nuvlo {

namespace {

boost::json::value optionalText(const std::optional<std::string>& text)
{
    return text ? boost::json::value(*text) : boost::json::value(nullptr);
}

} // namespace

void HotkeySettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto id = stringValue(body, "id");
    if (type == "startCapture" && id) {
        fire(onStartCapture, *id);
    } else if (type == "cancelCapture" && id) {
        fire(onCancelCapture, *id);
    } else if (type == "saveBinding" && requestId && id) {
        const auto* raw = objectValue(body, "binding");
        const auto payload = raw ? HotkeySettingsBindingPayload::fromRaw(*raw) : std::nullopt;
        if (payload)
            fire(onSaveBinding, *requestId, *id, *payload);
        else
            malformed(type);
    } else if (type == "toggleEnableMonitoring" && requestId) {
        const auto* enabled = body.if_contains("enabled");
        const auto number = numberValue(body, "enabled");
        if (enabled && enabled->is_bool())
            fire(onToggleEnableMonitoring, *requestId, enabled->get_bool());
        else if (number)
            fire(onToggleEnableMonitoring, *requestId, *number != 0);
        else
            malformed(type);
    } else {
        malformed(type);
    }
}

HotkeySettingsWebView::Body HotkeySettingsWebView::bindingObject(const HotkeyBinding& binding)
{
    boost::json::array modifiers;
    for (const auto& modifier : binding.modifiers)
        modifiers.emplace_back(modifier);
    return {{"key", binding.key},
            {"enabled", binding.enabled},
            {"modifiers", std::move(modifiers)},
            {"isDoublePress", binding.isDoublePress},
            {"doublePressKey", optionalText(binding.doublePressKey)}};
}

HotkeySettingsWebView::Body HotkeySettingsWebView::rowsPayload(const std::vector<HotkeyRowDefinition>& rows,
                                                               const std::map<std::string, HotkeyBinding>& bindings,
                                                               bool enableMonitoringAtStartup)
{
    std::map<std::string, HotkeyBinding> effective;
    boost::json::array rowObjects;
    for (const auto& row : rows) {
        const auto found = bindings.find(row.id);
        const auto binding = found != bindings.end() ? found->second : HotkeyRowCatalog::defaultBinding(row.id);
        rowObjects.push_back(Body{{"id", row.id},
                                  {"title", row.title},
                                  {"subtitle", optionalText(row.subtitle)},
                                  {"binding", bindingObject(binding)}});
        effective[row.id] = binding;
    }
    // The system's shortcuts may have changed since the last event: read afresh.
    const auto state = SystemShortcutConflictDetector::readSystemState();
    const auto version = platform::environment().processInfo->operatingSystemVersion().majorVersion;
    boost::json::array conflicts;
    for (const auto& conflict : SystemShortcutConflictDetector::conflicts(effective, rows, state.symbolicHotKeys,
                                                                         state.siriPreferences, version))
        conflicts.push_back(conflict.payload());
    return {{"rows", std::move(rowObjects)},
            {"enableMonitoringAtStartup", enableMonitoringAtStartup},
            {"systemConflicts", std::move(conflicts)}};
}

void HotkeySettingsWebView::sendInit(const std::vector<HotkeyRowDefinition>& rows,
                                     const std::map<std::string, HotkeyBinding>& bindings,
                                     bool enableMonitoringAtStartup) const
{
    SettingsPaneBridge::sendInit(rowsPayload(rows, bindings, enableMonitoringAtStartup));
}

void HotkeySettingsWebView::sendSnapshot(const std::vector<HotkeyRowDefinition>& rows,
                                         const std::map<std::string, HotkeyBinding>& bindings,
                                         bool enableMonitoringAtStartup) const
{
    SettingsPaneBridge::sendSnapshot(rowsPayload(rows, bindings, enableMonitoringAtStartup));
}

void HotkeySettingsWebView::sendCaptured(const std::string& id, const HotkeyBinding& binding) const
{
    sendEvent({{"type", "captured"}, {"id", id}, {"binding", bindingObject(binding)}});
}

void HotkeySettingsWebView::sendCaptureCanceled(const std::string& id) const
{
    sendEvent({{"type", "captureCanceled"}, {"id", id}});
}

} // namespace nuvlo
