#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"

#include <exception>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"

namespace nuvlo {

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::load()
{
    std::exception_ptr failure;
    try {
        settings = co_await getMeetingDetectionSettings(client_);
        enabled = settings->enabled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        statusMessage = "Error loading Meeting/Call Detection settings: " + runtime::describeFailure(failure, "Unknown error");
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateEnabled(bool value)
{
    const bool previous = enabled;
    enabled = value;
    MeetingDetectionSettingsUpdate change;
    change.enabled = value;
    std::exception_ptr failure;
    try {
        auto update = updateMeetingDetectionSettings(client_, change);
        settings = co_await std::move(update);
        enabled = settings->enabled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        enabled = previous;
        statusMessage = "Error updating Meeting/Call Detection: " + runtime::describeFailure(failure, "Unknown error");
    } else {
        statusMessage = value ? "Meeting/Call Detection enabled." : "Meeting/Call Detection disabled.";
    }
}

} // namespace nuvlo
