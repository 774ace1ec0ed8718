#include "App/Meeting/Bridge/TranscriptPatchDTO.h"

#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace nuvlo::meeting {

TranscriptPatchDTO TranscriptPatchDTO::make(const std::vector<TranscriptLineDTO>& previous,
                                            const std::vector<TranscriptLineDTO>& current)
{
    boost::unordered_flat_map<std::string_view, const TranscriptLineDTO*> previousById;
    previousById.reserve(previous.size());
    for (const auto& line : previous)
        previousById[line.id] = &line;

    TranscriptPatchDTO patch;
    patch.orderedIDs.reserve(current.size());
    boost::unordered_flat_set<std::string_view> currentIds;
    currentIds.reserve(current.size());
    for (const auto& line : current) {
        patch.orderedIDs.push_back(line.id);
        currentIds.insert(line.id);
        const auto found = previousById.find(line.id);
        if (found == previousById.end() || !(*found->second == line))
            patch.upserts.push_back(line);
    }
    for (const auto& line : previous)
        if (!currentIds.count(line.id))
            patch.removedIDs.push_back(line.id);

    bool sameOrder = previous.size() == current.size();
    for (std::size_t index = 0; sameOrder && index < previous.size(); ++index)
        sameOrder = previous[index].id == current[index].id;
    if (sameOrder && patch.upserts.empty() && patch.removedIDs.empty())
        return {};
    return patch;
}

} // namespace nuvlo::meeting
