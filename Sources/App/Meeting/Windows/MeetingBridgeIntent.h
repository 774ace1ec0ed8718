// What a meeting page tells native code: one message per user action on "meetingBridge", its
// "type" the intent's wire name (the case name), its payload the other keys of the same body.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo::meeting {

#define NUVLO_MEETING_BRIDGE_INTENTS(X)                                                                                \
    X(reactReady) X(closeWindow) X(minimizeWindow) X(toggleWindowCollapse) X(chromeHeight) X(toggleRecording)          \
    X(startNewMeeting) X(resumeMeeting) X(pauseRecording) X(resumeRecording) X(cancelRecording) X(dismissAutoEnd)      \
    X(setLiveTranscription) X(setLiveEngine) X(selectMeeting) X(deleteMeeting) X(setSidebarCollapsed)                  \
    X(setMeetingSearch) X(setMeetingSearchFilters) X(loadMoreMeetings) X(updateMetadata) X(setAudioSource)             \
    X(setPostProcessingModel) X(startPostProcessing) X(setAutomation) X(setAnalysisConfiguration) X(startAnalysis)     \
    X(viewAnalysis) X(deleteAnalysis) X(retryAnalysisModes) X(copyText) X(exportAnalysis) X(updateProposal)            \
    X(promoteProposalToTodo) X(startProposalNow) X(openProposalTodo) X(openProposalAgentTask)                          \
    X(promoteAllProposalsToTodos) X(dismissProposal) X(restoreProposal) X(pickCompanionFolder)                         \
    X(openCompanionWindow) X(focusTranscript) X(focusCompanionItem) X(openCompanionAssistantSession)                   \
    X(openAppSettings) X(openExternalUrl) X(setCompanionPaneExtent)

#define NUVLO_MEETING_INTENT_CASE(name) name,
enum class MeetingBridgeIntent { NUVLO_MEETING_BRIDGE_INTENTS(NUVLO_MEETING_INTENT_CASE) };
#undef NUVLO_MEETING_INTENT_CASE

#define NUVLO_MEETING_INTENT_RAW(name) json::RawCase<MeetingBridgeIntent>{MeetingBridgeIntent::name, #name},
constexpr auto rawCases(MeetingBridgeIntent)
{
    return std::array{NUVLO_MEETING_BRIDGE_INTENTS(NUVLO_MEETING_INTENT_RAW)};
}
#undef NUVLO_MEETING_INTENT_RAW
#undef NUVLO_MEETING_BRIDGE_INTENTS

} // namespace nuvlo::meeting
