#include "Services/AudioProcessing/BundleIdentifierPieces.h"

#include <boost/algorithm/string/find.hpp>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>

namespace nuvlo::audio {

std::vector<std::string> bundleIdentifierPieces(const std::string& bundleID)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, bundleID, [](char c) { return c == '.'; });
    std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
    return pieces;
}

std::string joinedPieces(const std::vector<std::string>& pieces) { return boost::algorithm::join(pieces, "."); }

bool containsHelper(const std::string& piece) { return !boost::algorithm::ifind_first(piece, "helper").empty(); }

} // namespace nuvlo::audio
