// The writing assistant's session view model, as far as others read its state.
#pragma once

#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class AssistantSessionViewModel {
public:
    // True while the assistant records the user's voice.
    runtime::Observable<bool> isRecording{false};
};

} // namespace nuvlo
