// The probe over the system's audio process objects: the processes that run audio input and output
// at once, each under its parent application's identifier, name and cleaned front-window title,
// with the calendar event under way.
#pragma once

#include <memory>
#include <optional>
#include <set>

#include "Services/MeetingDetection/MeetingActivityProbing.h"
#include "Services/MeetingDetection/MeetingCalendarProviding.h"

namespace nuvlo {

class CoreAudioMeetingActivityProbe final : public MeetingActivityProbing {
public:
    // The system settings application plays sounds with the microphone open; never a meeting.
    static const std::set<std::string>& alwaysExcludedBundleIDs();

    explicit CoreAudioMeetingActivityProbe(std::shared_ptr<MeetingCalendarProviding> calendarProvider);

    boost::asio::awaitable<MeetingProbeResult> probe(std::vector<std::string> excludedBundleIDs) override;

    const std::shared_ptr<MeetingCalendarProviding>& calendarProvider() const { return calendarProvider_; }

    // The qualifying audio processes; blocking, for the background executor.
    static std::vector<DetectedMeetingApp> activeApps(const std::set<std::string>& excluded);

private:
    static std::optional<std::string> onScreenWindowTitle(std::int32_t pid);

    const std::shared_ptr<MeetingCalendarProviding> calendarProvider_;
};

} // namespace nuvlo
