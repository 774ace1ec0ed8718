// The dictation widget's native model menu: an "API Models" and a "Local Models" section (an
// empty one left out, a divider between two), one row per model with a check mark on the selected
// one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Services/Transcription/TranscriptionModelOption.h"
#include "Support/Windows/ModelPickerMenu.h"

namespace nuvlo {

struct TranscriptionModelPickerPopover {
    static std::shared_ptr<ModelPickerMenu> make(const std::vector<TranscriptionModelOption>& models,
                                                 const std::string& selectedModelId);
};

} // namespace nuvlo
