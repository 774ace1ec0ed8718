// The capture panel's model menu: "Local Models", "API Models" and "Custom Models" in that order,
// an empty one left out, a divider after the local section only when another section follows; one
// row per option in list order, the selected one checked. Choosing a row calls back with its id.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/AgentTaskCaptureInput/CaptureInputMessage.h"
#include "Platform/View.h"

namespace nuvlo {

class AgentTaskCaptureModelPickerPopover final : public platform::View {
public:
    struct Row {
        std::string id;
        std::string displayName;
        bool isSelected = false;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
        bool operator==(const Section&) const = default;
    };

    AgentTaskCaptureModelPickerPopover(const std::vector<CaptureModelPickerOption>& models,
                                       const std::optional<std::string>& selectedModelId,
                                       std::function<void(std::string)> onSelection);

    const std::vector<Section>& sections() const { return sections_; }
    bool hasDivider() const { return hasDivider_; }
    // The user clicks the row of `id`; false when no row has it.
    bool select(const std::string& id);

private:
    std::vector<Section> sections_;
    bool hasDivider_ = false;
    std::function<void(std::string)> onSelection_;
};

} // namespace nuvlo
