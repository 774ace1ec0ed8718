#include "App/Meeting/PostProcessing/RetranscriptionModelPreload.h"

#include <boost/algorithm/string/trim.hpp>

namespace nuvlo::meeting {

bool RetranscriptionModelPreload::shouldPreload(bool cadenceEnabled, bool liveTranscriptionEnabled, const std::string& model)
{
    return cadenceEnabled && liveTranscriptionEnabled && !boost::algorithm::trim_copy(model).empty();
}

} // namespace nuvlo::meeting
