// The "."-separated pieces of a bundle identifier, as the family rules of helpers read them.
#pragma once

#include <string>
#include <vector>

namespace nuvlo::audio {

// Empty pieces are dropped: "org..sample." gives org and sample.
std::vector<std::string> bundleIdentifierPieces(const std::string& bundleID);
std::string joinedPieces(const std::vector<std::string>& pieces);
// The piece, in lower case, contains "helper".
bool containsHelper(const std::string& piece);

} // namespace nuvlo::audio
