#include "App/AssistantSession/AssistantSessionModelPickerPopover.h"

namespace nuvlo {

std::shared_ptr<ModelPickerMenu> AssistantSessionModelPickerPopover::make(const std::vector<ModelPickerOption>& models,
                                                                          const std::optional<std::string>& selectedModelId)
{
    auto sections = ModelPickerMenu::sectionsByCategory(models, selectedModelId, {{"local", "Local Models"}, {"api", "API Models"}});
    const bool hasDivider = sections.size() == 2;
    return std::make_shared<ModelPickerMenu>(std::move(sections), hasDivider);
}

} // namespace nuvlo
