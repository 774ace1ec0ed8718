#include "Models/AnalysisSafetyOmission.h"

#include "Support/DecimalText.h"

namespace nuvlo {

std::string AnalysisSafetyOmission::id() const
{
    return mode + "-" + decimalTextWithFraction(startTimestamp) + "-" + decimalTextWithFraction(endTimestamp) + "-" + recovery;
}

} // namespace nuvlo
