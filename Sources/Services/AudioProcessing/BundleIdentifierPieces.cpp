#include "Services/AudioProcessing/BundleIdentifierPieces.h"

#include <algorithm>
#include <string_view>

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>

#include "Support/UnicodeText.h"

namespace nuvlo::audio {

std::vector<std::string> bundleIdentifierPieces(const std::string& bundleID)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, bundleID, [](char c) { return c == '.'; });
    std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
    return pieces;
}

std::string joinedPieces(const std::vector<std::string>& pieces) { return boost::algorithm::join(pieces, "."); }

// No letter outside ASCII lowers to h, e, l, p or r: folding ASCII alone is exact here.
bool containsHelper(const std::string& piece)
{
    return containsASCIILowercased(piece, "helper");
}

} // namespace nuvlo::audio
