// The switches of the home pane; the page names each by its raw text.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class ReactHomeQuickToggleField {
    enableMonitoringAtStartup,
    enableVoiceListenerAtStartup,
    startActivityCaptureAtLaunch,
    startMeetingDetectionAtLaunch,
    activityCaptureEnabled,
    meetingDetectionEnabled,
    proactiveSuggestionsEnabled,
};

constexpr std::array<json::RawCase<ReactHomeQuickToggleField>, 7> rawCases(ReactHomeQuickToggleField)
{
    using F = ReactHomeQuickToggleField;
    return {{{F::enableMonitoringAtStartup, "enableMonitoringAtStartup"},
             {F::enableVoiceListenerAtStartup, "enableVoiceListenerAtStartup"},
             {F::startActivityCaptureAtLaunch, "startActivityCaptureAtLaunch"},
             {F::startMeetingDetectionAtLaunch, "startMeetingDetectionAtLaunch"},
             {F::activityCaptureEnabled, "activityCaptureEnabled"},
             {F::meetingDetectionEnabled, "meetingDetectionEnabled"},
             {F::proactiveSuggestionsEnabled, "proactiveSuggestionsEnabled"}}};
}

} // namespace nuvlo
