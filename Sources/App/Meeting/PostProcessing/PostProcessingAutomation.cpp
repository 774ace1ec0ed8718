#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"

#include <boost/algorithm/string/trim.hpp>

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
    auto session = boost::algorithm::trim_copy(sessionModel);
    return session.empty() ? boost::algorithm::trim_copy(configuredModelID) : session;
}

} // namespace nuvlo::meeting
