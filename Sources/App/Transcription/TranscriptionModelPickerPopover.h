// The content of the dictation widget's native model menu: an "API Models" and a "Local Models"
// section (an empty one left out, a divider between two), one row per model with a check mark on
// the selected one. Choosing a row calls back with its model id.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Services/Transcription/TranscriptionModelOption.h"
#include "Platform/View.h"

namespace nuvlo {

class TranscriptionModelPickerPopover final : public platform::View {
public:
    struct Row {
        std::string id;
        std::string displayName;
        bool isSelected = false;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
    };

    // The sections as given, none of them empty.
    TranscriptionModelPickerPopover(std::vector<Section> sections, std::function<void(std::string)> onSelection);
    TranscriptionModelPickerPopover(const std::vector<TranscriptionModelOption>& apiModels,
                                    const std::vector<TranscriptionModelOption>& localModels,
                                    const std::string& selectedModelId, std::function<void(std::string)> onSelection);

    const std::vector<Section>& sections() const { return sections_; }
    bool hasDivider() const { return sections_.size() == 2; }
    // The user clicks the row of `id`; false when no row has it.
    bool select(const std::string& id);

private:
    std::vector<Section> sections_;
    std::function<void(std::string)> onSelection_;
};

} // namespace nuvlo
