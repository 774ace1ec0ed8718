#include "Fuzz/JSONRecordsFuzzer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "App/Meeting/Transcript/PastMeetingMembers.h"
#include "App/Meeting/Transcript/RecordingPartIndex.h"

#include "Models/ActivityCaptureSettingsData.h"
#include "Models/ActivityCaptureSettingsGetResponse.h"
#include "Models/ActivityCaptureSettingsUpdate.h"
#include "Models/ActivityCaptureSettingsUpdateResponse.h"
#include "Models/ActivityCaptureStatusResponse.h"
#include "Models/ActivityProcessingProgressResponse.h"
#include "Models/AddWhitelistRequest.h"
#include "Models/AgentTaskCancelResponse.h"
#include "Models/AgentTaskChainItem.h"
#include "Models/AgentTaskDetail.h"
#include "Models/AgentTaskFileRef.h"
#include "Models/AgentTaskResponse.h"
#include "Models/AgentTaskSettings.h"
#include "Models/AgentTaskStreamingChunk.h"
#include "Models/AgentTaskTimestamp.h"
#include "Models/AmbientSuggestionOperationResponse.h"
#include "Models/AmbientSuggestionOutcomeRequest.h"
#include "Models/AmbientSuggestionRecord.h"
#include "Models/AmbientSuggestionSettingsData.h"
#include "Models/AmbientSuggestionSettingsGetResponse.h"
#include "Models/AmbientSuggestionSettingsUpdate.h"
#include "Models/AmbientSuggestionSettingsUpdateResponse.h"
#include "Models/AmbientSuggestionStatusResponse.h"
#include "Models/AnalysisMetadataEntry.h"
#include "Models/AnalysisSummary.h"
#include "Models/ApiKeyRequest.h"
#include "Models/AppearanceSettings.h"
#include "Models/AppearanceSettingsResponse.h"
#include "Models/AssistantOutputHistoryDetail.h"
#include "Models/AssistantOutputHistoryListItem.h"
#include "Models/AssistantSessionRefinementEntry.h"
#include "Models/AssistantSessionRehydrateResponse.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/AuthSettingsResponse.h"
#include "Models/AuthSettingsUpdate.h"
#include "Models/BackendMeetingTranscript.h"
#include "Models/BackendTranscriptSegment.h"
#include "Models/BehaviorSettings.h"
#include "Models/BehaviorSettingsUpdateResponse.h"
#include "Models/BrowserAutomationSettings.h"
#include "Models/BrowserAutomationSettingsGetResponse.h"
#include "Models/BrowserAutomationSettingsUpdateResponse.h"
#include "Models/BrowserDomainApproval.h"
#include "Models/CaptureStatsResponse.h"
#include "Models/CleanupSettingsResponse.h"
#include "Models/ClearCapturesResponse.h"
#include "Models/CommunicationStyleProfile.h"
#include "Models/ConnectionStatusResponse.h"
#include "Models/ConversationWidgetSettings.h"
#include "Models/CustomAppearanceTheme.h"
#include "Models/CustomAppearanceThemeCreateRequest.h"
#include "Models/CustomAppearanceThemesResponse.h"
#include "Models/DerozuNarrativeRunResponse.h"
#include "Models/DerozuSettingsData.h"
#include "Models/DerozuSettingsGetResponse.h"
#include "Models/DerozuSettingsUpdateResponse.h"
#include "Models/DerozuSourceStat.h"
#include "Models/DerozuStatsData.h"
#include "Models/ExecutionApprovalSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/GeneralSettingsUpdate.h"
#include "Models/GeneralSettingsUpdateResponse.h"
#include "Models/GitHubDeviceFlowPollResponse.h"
#include "Models/GitHubDeviceFlowStartResponse.h"
#include "Models/GmailTransportState.h"
#include "Models/LaunchTodoWorkerRequest.h"
#include "Models/LocalServerArtifactStatus.h"
#include "Models/LocalServerCompanionRegistration.h"
#include "Models/LocalServerCompanionStatus.h"
#include "Models/LocalServerDetails.h"
#include "Models/LocalServerInstallStatus.h"
#include "Models/LocalServerRegistration.h"
#include "Models/LocalServerRequirementStatus.h"
#include "Models/MCPCallLogEntry.h"
#include "Models/MCPConnection.h"
#include "Models/MCPConnectionTool.h"
#include "Models/MCPStarterServer.h"
#include "Models/MCPToolPolicyUpdate.h"
#include "Models/MeetingAnalysisResult.h"
#include "Models/MeetingDetectionOperationResponse.h"
#include "Models/MeetingDetectionPromptDismissRequest.h"
#include "Models/MeetingDetectionSettingsData.h"
#include "Models/MeetingDetectionSettingsGetResponse.h"
#include "Models/MeetingDetectionSettingsUpdate.h"
#include "Models/MeetingDetectionSettingsUpdateResponse.h"
#include "Models/MeetingDetectionStatusResponse.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Models/MeetingListItem.h"
#include "Models/MeetingMember.h"
#include "Models/MemoryDocumentDTO.h"
#include "Models/MemoryDocumentListDTO.h"
#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Models/MemoryIntelligenceSettingsResponseDTO.h"
#include "Models/MemoryIntelligenceSettingsUpdateResponseDTO.h"
#include "Models/MemoryProposalDTO.h"
#include "Models/MemoryProposalListDTO.h"
#include "Models/MemoryRunNowDTO.h"
#include "Models/ModelRequest.h"
#include "Models/ModelServiceSettings.h"
#include "Models/NarrativeProgressData.h"
#include "Models/PromoteMeetingProposalRequest.h"
#include "Models/ProviderProfileConfiguration.h"
#include "Models/ProviderProfileConfigurationRequest.h"
#include "Models/ProviderProfileSummary.h"
#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Models/ProviderRequest.h"
#include "Models/ReasoningSettingsModel.h"
#include "Models/ReconciliationStatusDTO.h"
#include "Models/SettingsResponse.h"
#include "Models/SkillCandidateDTO.h"
#include "Models/SkillCandidateListDTO.h"
#include "Models/SkillDTO.h"
#include "Models/SkillListDTO.h"
#include "Models/SlackOAuthCompleteResponse.h"
#include "Models/SlackOAuthStartResponse.h"
#include "Models/StartOAuthResponse.h"
#include "Models/StyleAttributes.h"
#include "Models/SwapTranscriptionModelResponse.h"
#include "Models/SystemInfoResponse.h"
#include "Models/TodoItemDetailResponse.h"
#include "Models/TodoWorkAttemptResponse.h"
#include "Models/TodoWorkerLaunchResponse.h"
#include "Models/ToggleRequest.h"
#include "Models/TranscriptionAPIModelInfo.h"
#include "Models/TranscriptionAPIModelsResponse.h"
#include "Models/TranscriptionAPIProviderStatus.h"
#include "Models/TranscriptionAPIToggleResponse.h"
#include "Models/TranscriptionHistoryResponse.h"
#include "Models/TranscriptionReadinessResponse.h"
#include "Models/TranscriptionRecord.h"
#include "Models/TranscriptionResponse.h"
#include "Models/TranscriptionSettings.h"
#include "Models/TranscriptionTextReplacementRule.h"
#include "Models/UpdateApprovalSettingsRequest.h"
#include "Models/UpdateBrowserAutomationSettingsRequest.h"
#include "Models/UpdateCleanupSettingsRequest.h"
#include "Models/UpdateWhitelistRequest.h"
#include "Models/UserProfile.h"
#include "Models/UserProfileCreate.h"
#include "Models/VoiceListenerSettingsData.h"
#include "Models/VoiceListenerStatusUpdateResponse.h"
#include "Models/VoiceModePackStatus.h"
#include "Models/VoiceModeSettings.h"
#include "Models/VoiceModeSettingsUpdate.h"
#include "Models/VoiceModeStatus.h"
#include "Models/WhitelistDate.h"
#include "Models/WhitelistPattern.h"
#include "Models/WhitelistResponse.h"
#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Models/WorkspaceGrantCreateRequest.h"
#include "Models/WorkspaceGrantUpdateRequest.h"
#include "Models/WritingSample.h"
#include "Models/WritingSamplesListResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/BoundedSeconds.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIRecords.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo::fuzz {

namespace {

template <class T>
concept Decodable = json::DecodableRecord<T> || json::FieldListRecord<T>;
template <class T>
concept Encodable = json::EncodableRecord<T> || json::FieldListRecord<T>;

// The same JSON: numbers by value, since an integral double is written without a fraction and
// reads back as an integer.
bool sameJSON(const boost::json::value& a, const boost::json::value& b)
{
    if (a.is_number() && b.is_number()) {
        if (a.is_double() || b.is_double())
            return a.to_number<double>() == b.to_number<double>();
        return a == b;
    }
    if (a.kind() != b.kind())
        return false;
    if (a.is_array()) {
        const auto& x = a.get_array();
        const auto& y = b.get_array();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameJSON);
    }
    if (a.is_object()) {
        const auto& x = a.get_object();
        const auto& y = b.get_object();
        if (x.size() != y.size())
            return false;
        for (const auto& member : x) {
            const auto* other = y.if_contains(member.key());
            if (!other || !sameJSON(member.value(), *other))
                return false;
        }
        return true;
    }
    return a == b;
}

void roundTripText(const boost::json::value& value)
{
    std::string written;
    try {
        written = json::write(value);
    } catch (const json::EncodingError&) {
        return;  // text beyond the double range reads as an infinity, which JSON cannot hold
    }
    require(sameJSON(json::parse(written), value));
}

// What the client does with a record's numbers once it holds them: each consumer below turns them
// into the integers, clock values or colour channels it uses, so the sanitizers see every such
// conversion; a record no consumer takes is only decoded.
template <class T> void consume(const T&) {}

void consume(const AppearanceSettings& settings)
{
    AestheticSystem::load(settings.userValues());
    AestheticWebPayload::themePayloadWithProcessingRgb();
    AestheticWebPayload::previewThemePayload();
    AestheticWebPayload::documentStartThemeBootstrapScript();
    AestheticSystem::restoreInitialValues();
}

void consume(const AppearanceSettingsResponse& response) { consume(response.settings); }

void requireDeviceFlowWait(std::int64_t interval)
{
    using namespace std::chrono_literals;
    const auto wait = gitHubDeviceFlowWait(interval);
    require(wait >= 5s && wait <= runtime::longestOutsideDuration);
    const auto now = runtime::Runtime::current().clock().now();
    require(runtime::deadlineAfter(now, wait) > now);
}

void consume(const GitHubDeviceFlowStartResponse& start) { requireDeviceFlowWait(start.interval); }

void consume(const GitHubDeviceFlowPollResponse& answer)
{
    if (answer.interval)
        requireDeviceFlowWait(*answer.interval);
}

void consume(const MeetingMember& member)
{
    const auto part = meeting::PastMeetingMembers::input(member, std::nullopt).recordingPartIndex;
    require(part >= 0);
}

void consume(const BackendMeetingTranscript& transcript)
{
    for (const bool postProcessed : {false, true})
        meeting::PastMeetingMembers::lines(transcript, meeting::AudioSource::microphone, 0, postProcessed);
}

void consume(const MeetingListItem& item)
{
    if (!item.members)
        return;
    for (const auto& member : *item.members)
        consume(member);
    const auto next = meeting::RecordingPartIndex::next(*item.members);
    require(!next || *next >= 1);
}

template <class T> void decodeRecord(const boost::json::value& value)
{
    std::optional<T> record;
    try {
        record = json::decode<T>(value);
    } catch (const json::DecodingError&) {
        return;
    }
    consume(*record);
    if constexpr (Encodable<T>) {
        // Every record that decodes can be written, and what is written reads back to a record
        // that writes the same text (members a record keeps but never writes may go).
        const std::string text = json::encodeJSON(*record);
        require(json::encodeJSON(json::decodeJSON<T>(text)) == text);
    }
}

template <class... T> struct Records {
    static constexpr std::array<void (*)(const boost::json::value&), sizeof...(T)> decoders{&decodeRecord<T>...};
};

// Every wire record of the client that decodes.
using AllRecords = Records<
    ActivityCaptureSettingsData,
    ActivityCaptureSettingsGetResponse,
    ActivityCaptureSettingsUpdate,
    ActivityCaptureSettingsUpdateResponse,
    ActivityCaptureStatusResponse,
    ActivityProcessingProgressResponse,
    AddWhitelistRequest,
    AgentTaskCancelResponse,
    AgentTaskChainItem,
    AgentTaskDetail,
    AgentTaskFileRef,
    AgentTaskResponse,
    AgentTaskSettings,
    AgentTaskStreamingChunk,
    AgentTaskTimestamp,
    AmbientSuggestionOperationResponse,
    AmbientSuggestionOutcomeRequest,
    AmbientSuggestionRecord,
    AmbientSuggestionSettingsData,
    AmbientSuggestionSettingsGetResponse,
    AmbientSuggestionSettingsUpdate,
    AmbientSuggestionSettingsUpdateResponse,
    AmbientSuggestionStatusResponse,
    AnalysisMetadataEntry,
    AnalysisSummary,
    ApiKeyRequest,
    AppearanceSettings,
    AppearanceSettingsResponse,
    AssistantOutputHistoryDetail,
    AssistantOutputHistoryListItem,
    AssistantSessionRefinementEntry,
    AssistantSessionRehydrateResponse,
    AssistantSessionSettings,
    AuthSettingsResponse,
    AuthSettingsUpdate,
    BackendMeetingTranscript,
    BackendTranscriptSegment,
    BehaviorSettings,
    BehaviorSettingsUpdateResponse,
    BrowserAutomationSettings,
    BrowserAutomationSettingsGetResponse,
    BrowserAutomationSettingsUpdateResponse,
    BrowserDomainApproval,
    CaptureStatsResponse,
    CleanupSettingsResponse,
    ClearCapturesResponse,
    CommunicationStyleProfile,
    ConnectionStatusResponse,
    ConversationWidgetSettings,
    CustomAppearanceTheme,
    CustomAppearanceThemeCreateRequest,
    CustomAppearanceThemesResponse,
    DerozuNarrativeRunResponse,
    DerozuSettingsData,
    DerozuSettingsGetResponse,
    DerozuSettingsUpdateResponse,
    DerozuSourceStat,
    DerozuStatsData,
    ExecutionApprovalSettings,
    GeneralSettings,
    GeneralSettingsUpdate,
    GeneralSettingsUpdateResponse,
    GitHubDeviceFlowPollResponse,
    GitHubDeviceFlowStartResponse,
    GmailTransportState,
    LaunchTodoWorkerRequest,
    LocalServerArtifactStatus,
    LocalServerCompanionRegistration,
    LocalServerCompanionStatus,
    LocalServerDetails,
    LocalServerInstallStatus,
    LocalServerRegistration,
    LocalServerRequirementStatus,
    MCPCallLogEntry,
    MCPConnection,
    MCPConnectionTool,
    MCPStarterServer,
    MCPToolPolicyUpdate,
    MeetingAnalysisResult,
    MeetingDetectionOperationResponse,
    MeetingDetectionPromptDismissRequest,
    MeetingDetectionSettingsData,
    MeetingDetectionSettingsGetResponse,
    MeetingDetectionSettingsUpdate,
    MeetingDetectionSettingsUpdateResponse,
    MeetingDetectionStatusResponse,
    MeetingHistorySearchFilters,
    MeetingListItem,
    MeetingMember,
    MemoryDocumentDTO,
    MemoryDocumentListDTO,
    MemoryIntelligenceSettingsDTO,
    MemoryIntelligenceSettingsResponseDTO,
    MemoryIntelligenceSettingsUpdateResponseDTO,
    MemoryProposalDTO,
    MemoryProposalListDTO,
    MemoryRunNowDTO,
    ModelRequest,
    ModelServiceSettings,
    NarrativeProgressData,
    PromoteMeetingProposalRequest,
    ProviderProfileConfiguration,
    ProviderProfileConfigurationRequest,
    ProviderProfileSummary,
    ProviderProfileWorkspaceGrantSummary,
    ProviderRequest,
    ReasoningSettingsModel,
    ReconciliationStatusDTO,
    BehaviorSettingsResponse,
    AgentTaskSettingsResponse,
    AssistantSessionSettingsResponse,
    GeneralSettingsResponse,
    TranscriptionSettingsResponse,
    VoiceListenerStatusResponse,
    ConversationWidgetSettingsResponse,
    AuthSettingsGetResponse,
    SkillCandidateDTO,
    SkillCandidateListDTO,
    SkillDTO,
    SkillListDTO,
    SlackOAuthCompleteResponse,
    SlackOAuthStartResponse,
    StartOAuthResponse,
    StyleAttributes,
    SwapTranscriptionModelResponse,
    SystemInfoResponse,
    TodoItemDetailResponse,
    TodoWorkAttemptResponse,
    TodoWorkerLaunchResponse,
    ToggleRequest,
    TranscriptionAPIModelInfo,
    TranscriptionAPIModelsResponse,
    TranscriptionAPIProviderStatus,
    TranscriptionAPIToggleResponse,
    TranscriptionHistoryResponse,
    TranscriptionReadinessResponse,
    TranscriptionRecord,
    TranscriptionResponse,
    TranscriptionSettings,
    TranscriptionTextReplacementRule,
    UpdateApprovalSettingsRequest,
    UpdateBrowserAutomationSettingsRequest,
    UpdateCleanupSettingsRequest,
    UpdateWhitelistRequest,
    UserProfile,
    UserProfileCreate,
    VoiceListenerSettingsData,
    VoiceListenerStatusUpdateResponse,
    VoiceModePackStatus,
    VoiceModeSettings,
    VoiceModeSettingsUpdate,
    VoiceModeStatus,
    WhitelistDate,
    WhitelistPattern,
    WhitelistResponse,
    WidgetPosition,
    WidgetSize,
    WorkspaceGrantCreateRequest,
    WorkspaceGrantUpdateRequest,
    WritingSample,
    WritingSamplesListResponse,
    EmptyBody,
    StartupStatusResponse>;

} // namespace

void JSONRecordsFuzzer::run(Input input)
{
    if (input.empty())
        return;
    const auto& decoders = AllRecords::decoders;
    std::optional<boost::json::value> value;
    try {
        value = json::parse(text(input.subspan(1)));
    } catch (const json::DecodingError&) {
        return;
    }
    roundTripText(*value);
    decoders[input[0] % decoders.size()](*value);
}

} // namespace nuvlo::fuzz
