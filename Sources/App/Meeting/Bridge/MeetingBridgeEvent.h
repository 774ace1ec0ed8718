// One message from native code to a meeting page: the type, the page's revision, the selection
// generation and the protocol version, then only the members of its type.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/AnalysisMetadataEntryDTO.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTO.h"
#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "App/Meeting/Bridge/MeetingFocusRequestDTO.h"
#include "App/Meeting/Bridge/MeetingListItemDTO.h"
#include "App/Meeting/Bridge/MeetingUIStateDTO.h"
#include "App/Meeting/Bridge/TranscriptLineDTO.h"
#include "App/Meeting/Bridge/TranscriptPatchDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingBridgeEvent {
    static constexpr std::int64_t currentProtocolVersion = 4;

    // "snapshot", "sessionDelta", "historyDelta", "analysisHistoryDelta", "transcriptDelta",
    // "proposalsDelta", "analysisResultDelta", "focusRequest" or "validationError".
    std::string type;
    std::int64_t revision = 0;
    std::int64_t selectionGeneration = 0;
    std::int64_t protocolVersion = currentProtocolVersion;
    std::optional<MeetingUIStateDTO> ui;
    std::optional<std::vector<TranscriptLineDTO>> transcript;
    std::optional<TranscriptPatchDTO> transcriptPatch;
    std::optional<std::vector<MeetingListItemDTO>> history;
    std::optional<std::vector<AnalysisMetadataEntryDTO>> analysisHistory;
    std::optional<MeetingAnalysisResultDTO> analysisResult;
    std::optional<std::vector<MeetingActionProposalDTO>> proposals;
    std::optional<std::map<std::string, std::string>> theme;
    std::optional<std::map<std::string, std::string>> fonts;
    std::optional<std::string> validationErrorCode;
    std::optional<std::string> validationErrorMessage;
    std::optional<MeetingFocusRequestDTO> focusRequest;

    bool operator==(const MeetingBridgeEvent&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingBridgeEvent;
        return json::fields(
            json::required("type", &T::type), json::required("revision", &T::revision),
            json::required("selectionGeneration", &T::selectionGeneration),
            json::required("protocolVersion", &T::protocolVersion), json::optional("ui", &T::ui),
            json::optional("transcript", &T::transcript), json::optional("transcriptPatch", &T::transcriptPatch),
            json::optional("history", &T::history), json::optional("analysisHistory", &T::analysisHistory),
            json::optional("analysisResult", &T::analysisResult), json::optional("proposals", &T::proposals),
            json::optional("theme", &T::theme), json::optional("fonts", &T::fonts),
            json::optional("validationErrorCode", &T::validationErrorCode),
            json::optional("validationErrorMessage", &T::validationErrorMessage),
            json::optional("focusRequest", &T::focusRequest));
    }
};

} // namespace nuvlo::meeting
