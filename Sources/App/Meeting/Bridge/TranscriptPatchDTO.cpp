#include "App/Meeting/Bridge/TranscriptPatchDTO.h"

namespace nuvlo::meeting {

TranscriptPatchDTO::IdIndex TranscriptPatchDTO::indexOf(const std::vector<TranscriptLineDTO>& lines)
{
    IdIndex index;
    index.reserve(lines.size());
    for (std::size_t position = 0; position < lines.size(); ++position)
        index.insert_or_assign(lines[position].id, position);
    return index;
}

TranscriptPatchDTO TranscriptPatchDTO::make(const std::vector<TranscriptLineDTO>& previous,
                                            const std::vector<TranscriptLineDTO>& current)
{
    auto index = indexOf(previous);
    return make(previous, current, index);
}

TranscriptPatchDTO TranscriptPatchDTO::make(const std::vector<TranscriptLineDTO>& previous,
                                            const std::vector<TranscriptLineDTO>& current, IdIndex& index)
{
    TranscriptPatchDTO patch;
    patch.orderedIDs.reserve(current.size());
    IdIndex currentIndex;
    currentIndex.reserve(current.size());
    for (std::size_t position = 0; position < current.size(); ++position) {
        const auto& line = current[position];
        patch.orderedIDs.push_back(line.id);
        currentIndex.insert_or_assign(line.id, position);
        const auto found = index.find(line.id);
        if (found == index.end() || !(previous[found->second] == line))
            patch.upserts.push_back(line);
    }
    for (const auto& line : previous)
        if (!currentIndex.contains(line.id))
            patch.removedIDs.push_back(line.id);

    bool sameOrder = previous.size() == current.size();
    for (std::size_t position = 0; sameOrder && position < previous.size(); ++position)
        sameOrder = previous[position].id == current[position].id;
    if (sameOrder && patch.upserts.empty() && patch.removedIDs.empty())
        return {};
    index = std::move(currentIndex);
    return patch;
}

} // namespace nuvlo::meeting
