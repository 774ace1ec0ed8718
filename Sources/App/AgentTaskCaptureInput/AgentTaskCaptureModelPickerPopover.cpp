#include "App/AgentTaskCaptureInput/AgentTaskCaptureModelPickerPopover.h"

namespace nuvlo {

std::shared_ptr<ModelPickerMenu> AgentTaskCaptureModelPickerPopover::make(const std::vector<ModelPickerOption>& models,
                                                                          const std::optional<std::string>& selectedModelId)
{
    constexpr auto local = "Local Models";
    auto sections = ModelPickerMenu::sectionsByCategory(
        models, selectedModelId, {{"local", local}, {"api", "API Models"}, {"custom", "Custom Models"}});
    const bool hasDivider = sections.size() > 1 && sections.front().title == local;
    return std::make_shared<ModelPickerMenu>(std::move(sections), hasDivider);
}

} // namespace nuvlo
