// The change of the transcript since the one last sent: every current id in order, the lines
// that are new or changed, and the ids that went.
#pragma once

#include <string>
#include <vector>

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
