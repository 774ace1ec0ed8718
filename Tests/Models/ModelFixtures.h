// The captured backend answers under Tests/Models/Fixtures.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nuvlo::testing {

inline std::string fixture(std::string_view name)
{
    std::ifstream file(std::string(NUVLO_SOURCE_DIR "/Tests/Models/Fixtures/") + std::string(name));
    if (!file)
        throw std::runtime_error("missing fixture " + std::string(name));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace nuvlo::testing
