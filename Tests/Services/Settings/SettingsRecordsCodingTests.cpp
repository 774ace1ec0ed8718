// The wire records of the settings resources: required keys, defaults, and what is written.
#include <gtest/gtest.h>

#include "Models/ActivityCaptureSettingsData.h"
#include "Models/ActivityCaptureSettingsUpdate.h"
#include "Models/ActivityCaptureSettingsUpdateResponse.h"
#include "Models/AuthSettingsUpdate.h"
#include "Models/ConversationWidgetSettings.h"
#include "Models/GeneralSettingsUpdateResponse.h"
#include "Models/ModelRequest.h"
#include "Models/RecordCodingTesting.h"
#include "Models/SettingsResponse.h"
#include "Models/SwapTranscriptionModelResponse.h"
#include "Models/TranscriptionAPIModelsResponse.h"
#include "Models/TranscriptionModelUnloadDelay.h"
#include "Models/TranscriptionSettings.h"
#include "Models/VoiceModeSettingsUpdate.h"
#include "Models/VoiceModeStatus.h"

namespace nuvlo::testing {
namespace {

const std::string kRequiredTranscription =
    R"({"model_unload_delay":45,"auto_paste":false,"auto_close_on_paste":true,"language":"en","selected_model":"",)"
    R"("is_widget_minimized":false,"enable_push_to_talk":false,"push_to_talk_threshold_ms":0})";

TEST(SettingsRecords, TranscriptionSettingsFillTheMeetingKeysAndWriteThemBack)
{
    const auto record = json::decodeJSON<TranscriptionSettings>(kRequiredTranscription);
    EXPECT_FALSE(record.autoRetranscribeOnStop || record.autoRetranscribeDuringRecording || record.autoAnalyzeOnComplete);
    EXPECT_EQ(record.retranscribeWindowSeconds, 600);
    EXPECT_TRUE(record.autoAnalyzeModes.empty() && record.autoAnalyzeCustomInstructions.empty() && record.textReplacements.empty());
    EXPECT_EQ(record.autoAnalyzeTiming, "after");
    EXPECT_TRUE(record.liveTranscriptionByDefault);
    EXPECT_FALSE(record.widgetSize || record.widgetPosition);
    EXPECT_EQ(record.modelUnloadDelay, 45) << "kept although no delay case has it";
    EXPECT_EQ(roundTrip<TranscriptionSettings>(kRequiredTranscription),
              replaced(kRequiredTranscription, R"("push_to_talk_threshold_ms":0})",
                       R"("push_to_talk_threshold_ms":0,"auto_retranscribe_on_stop":false,"auto_retranscribe_during_recording":false,)"
                       R"("retranscribe_window_seconds":600,"auto_analyze_on_complete":false,"auto_analyze_modes":[],)"
                       R"("auto_analyze_custom_instructions":"","auto_analyze_timing":"after","live_transcription_by_default":true,)"
                       R"("text_replacements":[]})"));
    const auto nulls = replaced(kRequiredTranscription, "}", R"(,"live_transcription_by_default":null,"auto_retranscribe_on_stop":null,"widget_size":null})");
    EXPECT_EQ(json::decodeJSON<TranscriptionSettings>(nulls), record);
}

TEST(SettingsRecords, TranscriptionSettingsRefuseMissingOrMistypedKeys)
{
    const auto decoder = RecordDecoder::of<TranscriptionSettings>();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {replaced(kRequiredTranscription, R"("language":"en",)"), "language"},
        {replaced(kRequiredTranscription, R"(,"push_to_talk_threshold_ms":0)"), "push_to_talk_threshold_ms"},
        {replaced(kRequiredTranscription, R"("auto_paste":false)", R"("auto_paste":"no")"), "auto_paste"},
        {replaced(kRequiredTranscription, R"("model_unload_delay":45)", R"("model_unload_delay":4.5)"), "model_unload_delay"},
        {replaced(kRequiredTranscription, "}", R"(,"widget_size":{"width":1,"height":2}})"), "widget_size"},
        {replaced(kRequiredTranscription, "}", R"(,"text_replacements":[{"source":"a"}]})"), "text_replacements[0].replacement"},
    };
    for (const auto& [body, path] : cases)
        EXPECT_EQ(failurePath(decoder, body), path) << body;
    EXPECT_EQ(failurePath(RecordDecoder::of<TranscriptionSettingsResponse>(), R"({"settings":)" + kRequiredTranscription + "}"),
              "status");
}

TEST(SettingsRecords, UnloadDelaysAreTheirSeconds)
{
    std::vector<std::int64_t> seconds;
    for (const auto delay : allTranscriptionModelUnloadDelays()) {
        seconds.push_back(rawValue(delay));
        EXPECT_EQ(transcriptionModelUnloadDelay(rawValue(delay)), delay);
    }
    EXPECT_EQ(seconds, (std::vector<std::int64_t>{0, 5, 30, 60, 120, 300, 600, 1800, 3600}));
    EXPECT_FALSE(transcriptionModelUnloadDelay(45));
    EXPECT_FALSE(transcriptionModelUnloadDelay(-5));
}

TEST(SettingsRecords, PartialUpdatesWriteOnlyWhatIsSet)
{
    EXPECT_EQ(json::encodeJSON(ActivityCaptureSettingsUpdate{.startAtStartup = false}), R"({"start_at_startup":false})");
    EXPECT_EQ(json::encodeJSON(ActivityCaptureSettingsUpdate{.enabled = true, .idleThresholdSeconds = 30.5}),
              R"({"enabled":true,"idle_threshold_seconds":30.5})");
    EXPECT_EQ(json::encodeJSON(ModelRequest{true, std::nullopt}), R"({"enabled":true})");
    EXPECT_EQ(json::encodeJSON(VoiceModeSettingsUpdate{}), "{}");
    EXPECT_EQ(json::encodeJSON(AuthSettingsUpdate{.apiKeyPreference = "own"}), R"({"api_key_preference":"own"})");
    EXPECT_EQ(json::encodeJSON(AuthSettingsUpdate{"own", false, "a@b.c"}),
              R"({"api_key_preference":"own","is_authenticated":false,"user_email":"a@b.c"})");
}

TEST(SettingsRecords, AnswersRequireWhatTheirResourcesAlwaysSend)
{
    const std::string activity =
        R"({"enabled":true,"start_at_startup":false,"frequency_minutes":1,"processing_model":"m","processing_mode":"scheduled",)"
        R"("scheduled_processing_time":"02:00","processing_max_records":5,"max_file_age_days":7,"max_storage_mb":100,)"
        R"("auto_cleanup_enabled":false,"excluded_bundle_ids":[],"idle_threshold_seconds":null})";
    const auto data = json::decodeJSON<ActivityCaptureSettingsData>(activity);
    EXPECT_EQ(data.idleThresholdSeconds, 120);
    EXPECT_EQ(data.postWakeGraceSeconds, 5);
    const std::string models = R"({"status":"ok","models":[],"api_transcription_models_enabled":false,"current_model":"w",)"
                               R"("providers":{"openai":{"enabled":true,"has_key":false}}})";
    EXPECT_FALSE(json::decodeJSON<TranscriptionAPIModelsResponse>(models).providers->at("openai").hasKey);
    const std::string status = R"({"pack":{"state":"installed"},"settings":{"enabled":true},"session_active":false})";
    EXPECT_EQ(json::decodeJSON<VoiceModeStatus>(status, KeyDecodingStrategy::convertFromSnakeCase),
              (VoiceModeStatus{{"installed"}, {true}, false}));

    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {RecordDecoder::of<ActivityCaptureSettingsData>(), replaced(activity, R"("enabled":true,)"), "enabled"},
        {RecordDecoder::of<ActivityCaptureSettingsUpdateResponse>(), R"({"status":"ok","updated_settings":)" + activity + "}", "<decoded>"},
        {RecordDecoder::of<ActivityCaptureSettingsUpdateResponse>(), R"({"status":"ok","message":"m"})", "updated_settings"},
        {RecordDecoder::of<GeneralSettingsUpdateResponse>(), R"({"status":"ok","updated_settings":{}})", "message"},
        {RecordDecoder::of<VoiceModeStatus>(KeyDecodingStrategy::convertFromSnakeCase), replaced(status, R"(,"session_active":false)"), "sessionActive"},
        {RecordDecoder::of<ConversationWidgetSettingsResponse>(), R"({"status":"ok","settings":{"widget_size":[1,2]}})", "settings.is_sidebar_collapsed"},
        {RecordDecoder::of<SwapTranscriptionModelResponse>(), R"({"model_id":"m","loaded":true,"service_kind":"k","elapsed_ms":1.5,"no_op":false})", "elapsed_ms"},
    };
    for (const auto& [decoder, body, path] : cases)
        EXPECT_EQ(failurePath(decoder, body), path) << body;
}

} // namespace
} // namespace nuvlo::testing
