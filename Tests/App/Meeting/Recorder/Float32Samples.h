// Float samples as the tap recorders hand them on: little-endian 32-bit floats.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace nuvlo::testing {

inline std::string float32SampleBytes(const std::vector<float>& samples)
{
    std::string bytes(samples.size() * 4, '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

} // namespace nuvlo::testing
