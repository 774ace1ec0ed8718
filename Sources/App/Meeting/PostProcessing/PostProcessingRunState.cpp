#include "App/Meeting/PostProcessing/PostProcessingRunState.h"

namespace nuvlo::meeting {

PostProcessingRunState& PostProcessingRunState::shared()
{
    static PostProcessingRunState state;
    return state;
}

void PostProcessingRunState::reset()
{
    const auto source = currentProcessingSource;
    *this = {};
    currentProcessingSource = source;
}

} // namespace nuvlo::meeting
