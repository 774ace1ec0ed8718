// The change of the transcript since the one last sent: every current id in order, the lines
// that are new or changed, and the ids that went.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "App/Meeting/Bridge/TranscriptLineDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct TranscriptPatchDTO {
    std::vector<std::string> orderedIDs;
    std::vector<TranscriptLineDTO> upserts;
    std::vector<std::string> removedIDs;

    // Empty lists when nothing changed; otherwise `orderedIDs` is complete. Of two previous lines
    // with one id the later counts.
    static TranscriptPatchDTO make(const std::vector<TranscriptLineDTO>& previous,
                                   const std::vector<TranscriptLineDTO>& current);
    // Each id's position, its last line's when it is on more than one.
    using IdIndex = boost::unordered_flat_map<std::string, std::size_t>;
    static IdIndex indexOf(const std::vector<TranscriptLineDTO>& lines);
    // The same patch, with `index` the index of `previous`; it becomes that of `current` unless
    // the patch is empty.
    static TranscriptPatchDTO make(const std::vector<TranscriptLineDTO>& previous,
                                   const std::vector<TranscriptLineDTO>& current, IdIndex& index);
    bool isEmpty() const { return orderedIDs.empty() && upserts.empty() && removedIDs.empty(); }

    bool operator==(const TranscriptPatchDTO&) const = default;

    static constexpr auto fields()
    {
        using T = TranscriptPatchDTO;
        return json::fields(json::required("orderedIDs", &T::orderedIDs), json::required("upserts", &T::upserts),
                            json::required("removedIDs", &T::removedIDs));
    }

};

} // namespace nuvlo::meeting
