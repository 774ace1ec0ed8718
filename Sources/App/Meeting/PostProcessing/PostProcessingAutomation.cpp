#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"

#include "Support/TextChecks.h"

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

std::string PostProcessingAutomation::executionModel(const std::string& configuredModelID, const std::string& sessionModel)
{
    const auto session = trimmingWhiteSpace(sessionModel);
    return std::string(session.empty() ? trimmingWhiteSpace(configuredModelID) : session);
}

} // namespace nuvlo::meeting
