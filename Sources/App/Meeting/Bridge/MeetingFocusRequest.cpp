#include "App/Meeting/Bridge/MeetingFocusRequest.h"

#include <cmath>

#include "Support/UnicodeText.h"

namespace nuvlo::meeting {

namespace {

constexpr std::size_t maximumItemIdLength = 128;

// A JSON number (not a boolean) that is finite and not negative.
std::optional<double> focusSeconds(const boost::json::object& payload, std::string_view key)
{
    const auto* value = payload.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double seconds = value->to_number<double>();
    return std::isfinite(seconds) && seconds >= 0 ? std::optional(seconds) : std::nullopt;
}

} // namespace

std::optional<MeetingFocusRequest> MeetingFocusRequest::make(MeetingFocusTarget target, const boost::json::object& payload)
{
    const auto* item = payload.if_contains("itemId");
    if (!item || !item->is_string())
        return std::nullopt;
    const std::string itemId(item->as_string());
    if (itemId.empty() || characterCount(itemId) > maximumItemIdLength)
        return std::nullopt;
    if (target == MeetingFocusTarget::companion)
        return MeetingFocusRequest{target, itemId, std::nullopt, std::nullopt};
    const auto start = focusSeconds(payload, "startSeconds");
    const auto end = focusSeconds(payload, "endSeconds");
    if (!start || !end || *start > *end)
        return std::nullopt;
    return MeetingFocusRequest{target, itemId, start, end};
}

} // namespace nuvlo::meeting
