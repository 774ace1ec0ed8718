#include "App/Meeting/PostProcessing/PostProcessingRunState.h"

#include "Platform/Runtime/SequenceCheck.h"

namespace nuvlo::meeting {

PostProcessingRunState& PostProcessingRunState::shared()
{
    static PostProcessingRunState state;
    static const runtime::SequenceCheck sequence;
    sequence.verify("PostProcessingRunState");
    return state;
}

void PostProcessingRunState::reset()
{
    const auto source = currentProcessingSource;
    *this = {};
    currentProcessingSource = source;
}

} // namespace nuvlo::meeting
