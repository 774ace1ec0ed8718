#include "Settings/ActivityCapture/HomeSettingsPayloadBuilder.h"

#include <boost/json/array.hpp>

namespace nuvlo {

namespace {

boost::json::array homeReasoningModels(const std::vector<ReasoningModelInfo>& models)
{
    boost::json::array out;
    for (const auto& model : models)
        out.push_back(boost::json::object{{"id", model.id},
                                          {"name", model.name},
                                          {"displayName", model.displayName},
                                          {"provider", model.provider},
                                          {"isApiModel", model.isApiModel}});
    return out;
}

boost::json::array homeTranscriptionModels(const std::vector<TranscriptionModelOption>& models)
{
    boost::json::array out;
    for (const auto& model : models) {
        boost::json::object entry{{"id", model.id}, {"displayName", model.displayName}, {"isApiModel", model.isApiModel}};
        if (model.provider)
            entry["provider"] = *model.provider;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

boost::json::object HomeSettingsPayloadBuilder::makeFieldsPayload(const HomeSettingsFields& f)
{
    return {{"setupAssistantPending", f.setupAssistantPending},
            {"setupAssistantCompleted", f.setupAssistantCompleted},
            {"setupAssistantStateAvailable", f.setupAssistantStateAvailable},
            {"permissionsGrantedCount", f.permissionsGrantedCount},
            {"permissionsTotalCount", f.permissionsTotalCount},
            {"enableMonitoringAtStartup", f.enableMonitoringAtStartup},
            {"enableVoiceListenerAtStartup", f.enableVoiceListenerAtStartup},
            {"startActivityCaptureAtLaunch", f.startActivityCaptureAtLaunch},
            {"startMeetingDetectionAtLaunch", f.startMeetingDetectionAtLaunch},
            {"backgroundBehaviorAvailable", f.backgroundBehaviorAvailable},
            {"activityCaptureEnabled", f.activityCaptureEnabled},
            {"activityCaptureAvailable", f.activityCaptureAvailable},
            {"meetingDetectionEnabled", f.meetingDetectionEnabled},
            {"meetingDetectionAvailable", f.meetingDetectionAvailable},
            {"proactiveSuggestionsEnabled", f.proactiveSuggestionsEnabled},
            {"proactiveSuggestionsAvailable", f.proactiveSuggestionsAvailable},
            {"localModels", homeReasoningModels(f.localModels)},
            {"apiModels", homeReasoningModels(f.apiModels)},
            {"customModels", homeReasoningModels(f.customModels)},
            {"selectedModelId", f.selectedModelId},
            {"useApiModels", f.useApiModels},
            {"reasoningModelsAvailable", f.reasoningModelsAvailable},
            {"localTranscriptionModels", homeTranscriptionModels(f.localTranscriptionModels)},
            {"apiTranscriptionModels", homeTranscriptionModels(f.apiTranscriptionModels)},
            {"selectedTranscriptionModelId", f.selectedTranscriptionModelId},
            {"transcriptionModelsAvailable", f.transcriptionModelsAvailable}};
}

} // namespace nuvlo
