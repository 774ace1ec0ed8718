#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"

#include "Platform/Accessibility.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/KeyEvents.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ScreenCapture.h"
#include "Platform/ScriptInterpreter.h"

namespace nuvlo {

namespace {

constexpr const char* granted = "granted";
constexpr const char* denied = "denied";
constexpr const char* notDetermined = "not_determined";
constexpr const char* unknown = "unknown";
// The Apple-event error of an event the user did not permit.
constexpr std::int64_t appleEventNotPermitted = -1743;

std::string microphoneStatus()
{
    using platform::audio::MicrophoneAuthorization;
    switch (platform::environment().microphonePermission->status()) {
    case MicrophoneAuthorization::notDetermined:
        return notDetermined;
    case MicrophoneAuthorization::restricted:
    case MicrophoneAuthorization::denied:
        return denied;
    case MicrophoneAuthorization::authorized:
        return granted;
    }
    return unknown;
}

std::string inputMonitoringStatus()
{
    auto monitor = platform::environment().keyEvents->addGlobalMonitor(platform::KeyEventType::keyDown,
                                                                         [](const platform::KeyEvent&) {});
    if (!monitor)
        return denied;
    monitor->cancel();
    return granted;
}

std::string appleEventsStatus()
{
    const auto result = platform::environment().scriptInterpreter->run("tell application \"System Events\" to return true");
    if (result.notBuilt)
        return unknown;
    if (result.error) {
        const auto number = json::integerMember<std::int64_t>(*result.error, "NSAppleScriptErrorNumber");
        return number == appleEventNotPermitted ? denied : notDetermined;
    }
    return result.boolean.value_or(false) ? granted : notDetermined;
}

} // namespace

bool SetupPermissionsStatusSnapshot::allRequiredPermissionsGranted() const
{
    return microphone == granted && accessibility == granted && inputMonitoring == granted && screenRecording == granted
        && appleEvents == granted;
}

boost::json::object SetupPermissionsStatusSnapshot::bridgePayload() const
{
    return {{"microphone", microphone},
            {"accessibility", accessibility},
            {"input_monitoring", inputMonitoring},
            {"screen_recording", screenRecording},
            {"apple_events", appleEvents}};
}

SetupPermissionsStatusSnapshot SetupPermissionsStatusEvaluator::currentStatus()
{
    const auto& environment = platform::environment();
    return {.microphone = microphoneStatus(),
            .accessibility = environment.accessibility->isProcessTrusted(false) ? granted : denied,
            .inputMonitoring = inputMonitoringStatus(),
            .screenRecording = environment.screenCapture->preflightAccess() ? granted : denied,
            .appleEvents = appleEventsStatus()};
}

} // namespace nuvlo
