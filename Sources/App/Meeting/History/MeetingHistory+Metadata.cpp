// Saving the opened meeting's title, purpose and participants 750 ms after the last edit, with
// the values of that edit; a failed save is silent and the edited texts stay.
#include "App/Meeting/History/MeetingHistory.h"

#include <chrono>

#include "App/Meeting/History/MeetingHistorySession.h"
#include "App/Meeting/History/MeetingHistoryValues.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

std::vector<std::string> MeetingHistory::participantNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const auto comma = std::min(text.find(',', begin), text.size());
        if (const auto name = trimmingWhiteSpace(std::string_view(text).substr(begin, comma - begin)); !name.empty())
            names.emplace_back(name);
        begin = comma + 1;
    }
    return names;
}

void MeetingHistory::scheduleMeetingMetadataSave()
{
    if (!values_.isViewingPastMeeting.get() || !values_.selectedMeetingId.get() || session_.isRecordingUnderWay())
        return;
    const auto shown = session_.shownMeeting();
    std::string name(trimmingWhiteSpace(shown.meetingName.get()));
    if (name.empty())
        return;
    std::optional<std::string> purpose(trimmingWhiteSpace(shown.meetingPurpose.get()));
    if (purpose->empty())
        purpose.reset();
    // Only an accepted edit replaces the pending save.
    if (meetingMetadataSaveTask_)
        tasks_.cancel(*meetingMetadataSaveTask_);
    meetingMetadataSaveTask_ =
        tasks_.spawn("meeting metadata save",
                     saveMeetingMetadata(weak_from_this(), &session_.client(), *values_.selectedMeetingId.get(), std::move(name),
                                         std::move(purpose), participantNames(shown.meetingParticipants.get())));
}

boost::asio::awaitable<void> MeetingHistory::saveMeetingMetadata(std::weak_ptr<MeetingHistory> weak,
                                                                 APIClient* client, std::string meetingId,
                                                                 std::string name,
                                                                 std::optional<std::string> purpose,
                                                                 std::vector<std::string> participants)
{
    const bool waited = co_await runtime::sleepFor(
        std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(meetingMetadataSaveDelaySeconds)));
    if (!waited)
        co_return;
    bool saved = false;
    try {
        auto update = updateMeetingMetadata(*client, std::move(meetingId), std::move(name), std::move(purpose),
                                            std::move(participants));
        co_await std::move(update);
        saved = true;
    } catch (const std::exception&) {
    }
    if (auto self = weak.lock(); self && saved) {
        auto reload = self->loadMeetingHistory();
        self.reset();
        co_await std::move(reload);
    }
}

} // namespace nuvlo::meeting
