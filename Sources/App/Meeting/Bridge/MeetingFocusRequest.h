// A page's request to bring a transcript range or a companion item into view.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo::meeting {

enum class MeetingFocusTarget { transcript, companion };

struct MeetingFocusRequest {
    MeetingFocusTarget target = MeetingFocusTarget::transcript;
    std::string itemId;
    std::optional<double> startSeconds;
    std::optional<double> endSeconds;

    // None unless "itemId" is a text of 1 to 128 characters and, for the transcript, "startSeconds"
    // and "endSeconds" are finite, non-negative numbers with the start not after the end.
    static std::optional<MeetingFocusRequest> make(MeetingFocusTarget target, const boost::json::object& payload);

    bool operator==(const MeetingFocusRequest&) const = default;
};

} // namespace nuvlo::meeting
