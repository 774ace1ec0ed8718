#include "App/Onboarding/SetupPermissionsStatusEvaluator.h"

#include "Platform/Accessibility.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/KeyEvents.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

constexpr const char* granted = "granted";
constexpr const char* denied = "denied";

std::string microphoneStatus()
{
    using platform::audio::MicrophoneAuthorization;
    switch (platform::environment().microphonePermission->status()) {
    case MicrophoneAuthorization::notDetermined:
        return "not_determined";
    case MicrophoneAuthorization::restricted:
    case MicrophoneAuthorization::denied:
        return denied;
    case MicrophoneAuthorization::authorized:
        return granted;
    }
    return "unknown";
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

} // namespace

bool SetupPermissionsStatusSnapshot::allRequiredPermissionsGranted() const
{
    return microphone == granted && accessibility == granted && inputMonitoring == granted;
}

SetupPermissionsStatusSnapshot SetupPermissionsStatusEvaluator::currentStatus()
{
    return {.microphone = microphoneStatus(),
            .accessibility = platform::environment().accessibility->isProcessTrusted(false) ? granted : denied,
            .inputMonitoring = inputMonitoringStatus()};
}

} // namespace nuvlo
