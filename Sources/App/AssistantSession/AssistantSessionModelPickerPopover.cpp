#include "App/AssistantSession/AssistantSessionModelPickerPopover.h"

namespace nuvlo {

std::shared_ptr<TranscriptionModelPickerPopover>
AssistantSessionModelPickerPopover::make(const std::vector<AssistantSessionModelPickerOption>& models,
                                         const std::optional<std::string>& selectedModelId,
                                         std::function<void(std::string)> onSelection)
{
    std::vector<TranscriptionModelPickerPopover::Section> sections;
    for (const auto& [category, title] : {std::pair{"local", "Local Models"}, std::pair{"api", "API Models"}}) {
        TranscriptionModelPickerPopover::Section section{title, {}};
        for (const auto& model : models)
            if (model.category == category)
                section.rows.push_back({model.id, model.displayName, model.id == selectedModelId});
        if (!section.rows.empty())
            sections.push_back(std::move(section));
    }
    return std::make_shared<TranscriptionModelPickerPopover>(std::move(sections), std::move(onSelection));
}

} // namespace nuvlo
