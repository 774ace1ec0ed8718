// One complete picture of the home pane, read afresh from the settings' owners for every update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/ModelServiceInfo.h"
#include "Services/Transcription/TranscriptionModelOption.h"

namespace nuvlo {

struct HomeSettingsFields {
    bool setupAssistantPending = false;
    bool setupAssistantCompleted = false;
    bool setupAssistantStateAvailable = false;
    std::int64_t permissionsGrantedCount = 0;
    std::int64_t permissionsTotalCount = 5;
    bool enableMonitoringAtStartup = false;
    bool enableVoiceListenerAtStartup = false;
    bool startActivityCaptureAtLaunch = false;
    bool startMeetingDetectionAtLaunch = false;
    bool backgroundBehaviorAvailable = false;
    bool activityCaptureEnabled = false;
    bool activityCaptureAvailable = false;
    bool meetingDetectionEnabled = false;
    bool meetingDetectionAvailable = false;
    bool proactiveSuggestionsEnabled = false;
    bool proactiveSuggestionsAvailable = false;
    std::vector<ReasoningModelInfo> localModels;
    std::vector<ReasoningModelInfo> apiModels;
    std::vector<ReasoningModelInfo> customModels;
    std::string selectedModelId;
    bool useApiModels = false;
    bool reasoningModelsAvailable = false;
    std::vector<TranscriptionModelOption> localTranscriptionModels;
    std::vector<TranscriptionModelOption> apiTranscriptionModels;
    std::string selectedTranscriptionModelId;
    bool transcriptionModelsAvailable = true;
};

} // namespace nuvlo
