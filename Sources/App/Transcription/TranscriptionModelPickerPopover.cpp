#include "App/Transcription/TranscriptionModelPickerPopover.h"

#include <algorithm>

namespace nuvlo {

namespace {

void addSection(std::vector<TranscriptionModelPickerPopover::Section>& sections, const char* title,
                const std::vector<TranscriptionModelOption>& models, const std::string& selectedModelId)
{
    if (models.empty())
        return;
    auto& section = sections.emplace_back();
    section.title = title;
    for (const auto& model : models)
        section.rows.push_back({model.id, model.displayName, model.id == selectedModelId});
}

} // namespace

TranscriptionModelPickerPopover::TranscriptionModelPickerPopover(std::vector<Section> sections,
                                                                 std::function<void(std::string)> onSelection)
    : sections_(std::move(sections))
    , onSelection_(std::move(onSelection))
{
}

TranscriptionModelPickerPopover::TranscriptionModelPickerPopover(const std::vector<TranscriptionModelOption>& apiModels,
                                                                 const std::vector<TranscriptionModelOption>& localModels,
                                                                 const std::string& selectedModelId,
                                                                 std::function<void(std::string)> onSelection)
    : onSelection_(std::move(onSelection))
{
    addSection(sections_, "API Models", apiModels, selectedModelId);
    addSection(sections_, "Local Models", localModels, selectedModelId);
}

bool TranscriptionModelPickerPopover::select(const std::string& id)
{
    const bool known = std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
        return std::any_of(section.rows.begin(), section.rows.end(), [&](const Row& row) { return row.id == id; });
    });
    if (!known)
        return false;
    if (auto onSelection = onSelection_)
        onSelection(id);
    return true;
}

} // namespace nuvlo
