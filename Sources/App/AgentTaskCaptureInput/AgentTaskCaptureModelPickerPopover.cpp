#include "App/AgentTaskCaptureInput/AgentTaskCaptureModelPickerPopover.h"

namespace nuvlo {

AgentTaskCaptureModelPickerPopover::AgentTaskCaptureModelPickerPopover(const std::vector<CaptureModelPickerOption>& models,
                                                                       const std::optional<std::string>& selectedModelId,
                                                                       std::function<void(std::string)> onSelection)
    : onSelection_(std::move(onSelection))
{
    const std::pair<const char*, const char*> sections[] = {
        {"Local Models", "local"}, {"API Models", "api"}, {"Custom Models", "custom"}};
    for (const auto& [title, category] : sections) {
        Section section{title, {}};
        for (const auto& option : models)
            if (option.category == category)
                section.rows.push_back({option.id, option.displayName, option.id == selectedModelId});
        if (!section.rows.empty())
            sections_.push_back(std::move(section));
    }
    hasDivider_ = sections_.size() > 1 && sections_.front().title == sections[0].first;
}

bool AgentTaskCaptureModelPickerPopover::select(const std::string& id)
{
    for (const auto& section : sections_)
        for (const auto& row : section.rows)
            if (row.id == id) {
                if (auto onSelection = onSelection_)
                    onSelection(id);
                return true;
            }
    return false;
}

} // namespace nuvlo
