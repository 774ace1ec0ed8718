// Whom an https connection trusts: always the system's authorities, and beside them the ones a
// test names for its own stand-in. The program itself never adds one.
#pragma once

#include <string>
#include <vector>

namespace nuvlo::net {

struct TlsTrust {
    // PEM certificates of further authorities.
    std::vector<std::string> additionalAuthoritiesPEM;
};

} // namespace nuvlo::net
