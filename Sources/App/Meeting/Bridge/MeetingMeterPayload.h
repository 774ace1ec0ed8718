// The two audio levels of the meter channel, sent apart from the events.
#pragma once

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingMeterPayload {
    float microphoneAudioLevel = 0;
    float systemAudioLevel = 0;

    bool operator==(const MeetingMeterPayload&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingMeterPayload;
        return json::fields(json::required("microphoneAudioLevel", &T::microphoneAudioLevel),
                            json::required("systemAudioLevel", &T::systemAudioLevel));
    }
};

} // namespace nuvlo::meeting
