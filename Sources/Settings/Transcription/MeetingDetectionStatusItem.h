// The menu bar's status item as the transcription settings reach it: the application installs its
// own at launch (`Installed<MeetingDetectionStatusItem>`); until then there is no status item and
// nothing to refresh.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class MeetingDetectionStatusItem {
public:
    virtual ~MeetingDetectionStatusItem() = default;

    // Re-reads the backend's meeting-detection status into the status item's menu and icon, when
    // there is a status item. Never fails.
    virtual boost::asio::awaitable<void> refreshMeetingDetectionState() { co_return; }
};

} // namespace nuvlo
