// The writing assistant's native model menu: a "Local Models" and then an "API Models" section
// (an empty one left out, a divider between two), rows in the page's order, a check mark on the
// selected one. It is the dictation widget's menu view with the assistant's order.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Transcription/TranscriptionModelPickerPopover.h"

namespace nuvlo {

struct AssistantSessionModelPickerOption {
    std::string id;
    std::string displayName;
    // "api" or "local".
    std::string category;
    bool operator==(const AssistantSessionModelPickerOption&) const = default;
};

struct AssistantSessionModelPickerPopover {
    static std::shared_ptr<TranscriptionModelPickerPopover> make(const std::vector<AssistantSessionModelPickerOption>& models,
                                                                 const std::optional<std::string>& selectedModelId,
                                                                 std::function<void(std::string)> onSelection);
};

} // namespace nuvlo
