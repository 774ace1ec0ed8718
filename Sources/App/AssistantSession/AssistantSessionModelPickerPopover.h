// The writing assistant's native model menu: a "Local Models" and then an "API Models" section
// (an empty one left out, a divider between two), rows in the page's order, a check mark on the
// selected one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/Windows/ModelPickerMenu.h"

namespace nuvlo {

struct AssistantSessionModelPickerPopover {
    static std::shared_ptr<ModelPickerMenu> make(const std::vector<ModelPickerOption>& models,
                                                 const std::optional<std::string>& selectedModelId);
};

} // namespace nuvlo
