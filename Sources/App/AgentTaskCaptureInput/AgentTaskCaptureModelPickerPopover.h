// The capture panel's model menu: "Local Models", "API Models" and "Custom Models" in that order,
// an empty one left out, a divider after the local section only when another section follows; one
// row per option in list order, the selected one checked.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/Windows/ModelPickerMenu.h"

namespace nuvlo {

struct AgentTaskCaptureModelPickerPopover {
    static std::shared_ptr<ModelPickerMenu> make(const std::vector<ModelPickerOption>& models,
                                                 const std::optional<std::string>& selectedModelId);
};

} // namespace nuvlo
