#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"

#include <algorithm>

namespace nuvlo {

std::string MeetingDetectedMiniPanelWindowController::promptKey(const boost::json::object& meeting)
{
    const auto* detected = meeting.if_contains("meeting");
    const auto* holder = detected && detected->is_object() ? &detected->get_object() : &meeting;
    const auto* key = holder->if_contains("prompt_key");
    return key && key->is_string() ? std::string(key->get_string()) : std::string();
}

void MeetingDetectedMiniPanelWindowController::present(boost::json::object meeting)
{
    const auto key = promptKey(meeting);
    std::erase_if(meetings, [&](const auto& card) { return !key.empty() && promptKey(card) == key; });
    meetings.push_back(std::move(meeting));
    panel_.orderFrontIfHidden();
}

void MeetingDetectedMiniPanelWindowController::removeCard(const std::string& promptKey)
{
    std::erase_if(meetings, [&](const auto& card) { return MeetingDetectedMiniPanelWindowController::promptKey(card) == promptKey; });
    if (meetings.empty())
        panel_.orderOut();
}

void MeetingDetectedMiniPanelWindowController::hide(bool)
{
    meetings.clear();
    panel_.orderOut();
}

} // namespace nuvlo
