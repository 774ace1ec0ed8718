#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"

namespace nuvlo::meeting {

std::vector<PostProcessingAutomation::Step> PostProcessingAutomation::plan(bool autoRetranscribe, bool autoAnalyze,
                                                                           const std::string& timing)
{
    if (autoRetranscribe && autoAnalyze)
        return timing == "before" ? std::vector{Step::analyze, Step::retranscribe}
                                  : std::vector{Step::retranscribe, Step::analyze};
    if (autoRetranscribe)
        return {Step::retranscribe};
    if (autoAnalyze)
        return {Step::analyze};
    return {};
}

} // namespace nuvlo::meeting
