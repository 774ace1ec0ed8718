#include "App/Meeting/Recorder/SystemAudioNoiseGate.h"

#include <algorithm>

namespace nuvlo::meeting {

float SystemAudioNoiseGate::median(std::vector<float> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace nuvlo::meeting
