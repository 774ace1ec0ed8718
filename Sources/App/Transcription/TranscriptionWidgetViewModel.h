// The dictation widget's view model, as far as others read its state.
#pragma once

#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class TranscriptionWidgetViewModel {
public:
    // True while the widget records.
    runtime::Observable<bool> isRecording{false};
};

} // namespace nuvlo
