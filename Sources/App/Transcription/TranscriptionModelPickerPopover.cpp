#include "App/Transcription/TranscriptionModelPickerPopover.h"

namespace nuvlo {

std::shared_ptr<ModelPickerMenu> TranscriptionModelPickerPopover::make(const std::vector<TranscriptionModelOption>& models,
                                                                       const std::string& selectedModelId)
{
    std::vector<ModelPickerOption> options;
    for (const auto& model : models)
        options.push_back({model.id, model.displayName, model.isApiModel ? "api" : "local"});
    auto sections = ModelPickerMenu::sectionsByCategory(options, selectedModelId, {{"api", "API Models"}, {"local", "Local Models"}});
    const bool hasDivider = sections.size() == 2;
    return std::make_shared<ModelPickerMenu>(std::move(sections), hasDivider);
}

} // namespace nuvlo
