// The dictation widget's window controller, as far as others reach its view model.
#pragma once

#include <memory>

#include "App/Transcription/TranscriptionWidgetViewModel.h"

namespace nuvlo {

class TranscriptionWindowController {
public:
    // Present while the widget exists.
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel;
};

} // namespace nuvlo
