#include "App/Meeting/Bridge/AnalysisSafetyOmissionDTO.h"

#include "Models/AnalysisSafetyOmission.h"

namespace nuvlo::meeting {

std::string AnalysisSafetyOmissionDTO::id() const
{
    return AnalysisSafetyOmission{mode, startTimestamp, endTimestamp, segmentCount, provider, refusalCategory,
                                  refusalExplanation, recovery}
        .id();
}

} // namespace nuvlo::meeting
