#include <gtest/gtest.h>

#include "Models/ReasoningSettingsModel.h"
#include "Models/SettingsResponse.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

using Kept = std::map<std::string, BehaviorSettings::AdditionalValue>;

constexpr std::string_view kDefaultBehaviour =
    R"({"start_on_startup":false,"show_notifications":true,"minimize_to_tray":true,"hold_enabled":false,)"
    R"("hold_duration":0.5,"enable_monitoring_at_startup":false,"enable_voice_listener_at_startup":false,)"
    R"("allow_mac_contacts_for_generation":false})";

TEST(BehaviorSettingsRecord, MissingOrNullFieldsTakeTheirDefaults)
{
    EXPECT_EQ(json::decodeJSON<BehaviorSettings>("{}"), BehaviorSettings{});
    EXPECT_EQ(roundTrip<BehaviorSettings>("{}"), kDefaultBehaviour);
    EXPECT_EQ(json::decodeJSON<BehaviorSettings>(
                  R"({"show_notifications":null,"minimize_to_tray":null,"hold_duration":null,"start_on_startup":null})"),
              BehaviorSettings{});
}

TEST(BehaviorSettingsRecord, StartupFlagsReadEitherSpellingWithSnakeCaseFirst)
{
    struct Case {
        std::string body;
        bool monitoring;
        bool voiceListener;
        Kept kept;
    };
    const std::vector<Case> cases = {
        {R"({"enableMonitoringAtStartup":true})", true, false, {{"enableMonitoringAtStartup", true}}},
        {R"({"enable_voice_listener_at_startup":false,"enableVoiceListenerAtStartup":true})", false, false,
         {{"enableVoiceListenerAtStartup", true}}},
        {R"({"enable_monitoring_at_startup":true,"enable_voice_listener_at_startup":true})", true, true, {}},
    };
    for (const auto& c : cases) {
        auto settings = json::decodeJSON<BehaviorSettings>(c.body);
        EXPECT_EQ(settings.enableMonitoringAtStartup, c.monitoring) << c.body;
        EXPECT_EQ(settings.enableVoiceListenerAtStartup, c.voiceListener) << c.body;
        EXPECT_EQ(settings.additionalFields, c.kept) << c.body;
    }
}

TEST(BehaviorSettingsRecord, UnmodelledMembersAreKeptButNeverWritten)
{
    auto settings = json::decodeJSON<BehaviorSettings>(
        R"({"theme":"dark","volume":7,"ratio":0.25,"beta":true,"list":[1],"nested":{"a":1},"gone":null,)"
        R"("hold_duration":1.5})");
    EXPECT_EQ(settings.holdDuration, 1.5);
    EXPECT_EQ(settings.additionalFields, (Kept{{"theme", std::string("dark")}, {"volume", 7.0}, {"ratio", 0.25},
                                               {"beta", true}}));
    settings.additionalFields.emplace("extra", std::string("never sent"));
    EXPECT_EQ(json::encodeJSON(settings), replaced(kDefaultBehaviour, R"("hold_duration":0.5)", R"("hold_duration":1.5)"));
}

TEST(BehaviorSettingsRecord, UnderSnakeCaseConversionOnlyTheCamelCaseFlagsAreFound)
{
    auto settings = json::decodeJSON<BehaviorSettings>(
        R"({"show_notifications":false,"hold_duration":2,"enable_monitoring_at_startup":true,"theme_name":"dark"})",
        KeyDecodingStrategy::convertFromSnakeCase);
    EXPECT_TRUE(settings.showNotifications);
    EXPECT_EQ(settings.holdDuration, 0.5);
    EXPECT_TRUE(settings.enableMonitoringAtStartup);
    EXPECT_EQ(settings.additionalFields, (Kept{{"showNotifications", false}, {"holdDuration", 2.0},
                                               {"enableMonitoringAtStartup", true}, {"themeName", std::string("dark")}}));
}

TEST(AgentTaskAndAssistantSettingsRecords, DefaultsAndUnknownModalitiesSurviveARoundTrip)
{
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
        {[] { return roundTrip<AgentTaskSettings>("{}"); },
         R"({"enable_push_to_talk":false,"push_to_talk_threshold_ms":750,"default_input_modality":"voice",)"
         R"("auto_reopen_on_completion":true})"},
        {[] {
             return roundTrip<AgentTaskSettings>(
                 R"({"auto_reopen_on_completion":false,"default_input_modality":"gesture","result_widget_size":[480,320],)"
                 R"("widget_position":[10.5,20,1],"push_to_talk_threshold_ms":null,"enable_push_to_talk":true})");
         },
         R"({"widget_position":[10.5,20,1],"result_widget_size":[480,320],"enable_push_to_talk":true,)"
         R"("push_to_talk_threshold_ms":750,"default_input_modality":"gesture","auto_reopen_on_completion":false})"},
        {[] { return roundTrip<AssistantSessionSettings>("{}"); },
         R"({"enable_push_to_talk":false,"push_to_talk_threshold_ms":750,"default_input_modality":"speak"})"},
        {[] { return roundTrip<AssistantSessionSettings>(R"({"default_input_modality":"sign"})"); },
         R"({"enable_push_to_talk":false,"push_to_talk_threshold_ms":750,"default_input_modality":"sign"})"},
        {[] { return roundTrip<AgentTaskSettingsResponse>(R"({"status":"ok","settings":{}})"); },
         R"({"status":"ok","settings":{"enable_push_to_talk":false,"push_to_talk_threshold_ms":750,)"
         R"("default_input_modality":"voice","auto_reopen_on_completion":true}})"},
    };
    for (const auto& [run, expected] : cases)
        EXPECT_EQ(run(), expected);

    EXPECT_EQ(json::fromRawText<AssistantSessionInputMode>("sign"), std::nullopt);
    EXPECT_EQ(json::fromRawText<AssistantSessionInputMode>("type"), AssistantSessionInputMode::type);
    EXPECT_EQ(json::fromRawText<AssistantSessionRefinementInput>("typed"), AssistantSessionRefinementInput::typed);
    EXPECT_EQ(json::fromRawText<AgentTaskInputModality>("Voice"), std::nullopt);
    EXPECT_EQ(json::rawText(AgentTaskInputModality::text), "text");
}

TEST(SettingsRecords, WrongTypesAndMissingEnvelopeFieldsFailAtTheirPath)
{
    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {RecordDecoder::of<BehaviorSettings>(), R"({"enable_monitoring_at_startup":null})", "enable_monitoring_at_startup"},
        {RecordDecoder::of<BehaviorSettings>(), R"({"enableVoiceListenerAtStartup":"yes"})", "enableVoiceListenerAtStartup"},
        {RecordDecoder::of<BehaviorSettings>(), R"({"hold_duration":"fast"})", "hold_duration"},
        {RecordDecoder::of<BehaviorSettings>(), R"({"show_notifications":1})", "show_notifications"},
        {RecordDecoder::of<BehaviorSettings>(), R"([])", ""},
        {RecordDecoder::of<BehaviorSettingsResponse>(), R"({"settings":{}})", "status"},
        {RecordDecoder::of<BehaviorSettingsResponse>(), R"({"status":"ok"})", "settings"},
        {RecordDecoder::of<AgentTaskSettings>(), R"({"push_to_talk_threshold_ms":"750"})", "push_to_talk_threshold_ms"},
        {RecordDecoder::of<AgentTaskSettings>(), R"({"result_widget_size":[480]})", "result_widget_size[1]"},
        {RecordDecoder::of<AgentTaskSettings>(), R"({"widget_position":{"x":1,"y":2}})", "widget_position"},
        {RecordDecoder::of<AgentTaskSettingsResponse>(), R"({"settings":{}})", "status"},
        {RecordDecoder::of<AssistantSessionSettings>(), R"({"default_input_modality":1})", "default_input_modality"},
        {RecordDecoder::of<AssistantSessionSettingsResponse>(), R"({"status":"ok","settings":null})", "settings"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(c.decoder, c.body), c.path) << c.body;
}

TEST(SettingsRecords, ModelSettingsNeedEveryFieldButOneAndAKnownPasteMode)
{
    const std::string body = R"({"persistence_duration":30,"vision_model":"v","language_model":"l","reasoning_model":"r",)"
                             R"("transcription_model":"t","use_api_models":true,"close_assistant_session_on_insert":true,)"
                             R"("assistant_output_paste_mode":"auto","use_region_selection":false})";
    const auto snake = KeyDecodingStrategy::convertFromSnakeCase;
    const auto settings = json::decodeJSON<ReasoningSettingsModel>(body, snake);
    EXPECT_EQ(settings.assistantOutputPasteMode, AssistantOutputPasteMode::automatic);
    EXPECT_TRUE(settings.closeAssistantSessionOnInsert);
    EXPECT_EQ(settings.keepLoadedWhileWindowOpen, std::nullopt);
    EXPECT_EQ(json::decodeJSON<ReasoningSettingsModel>(replaced(body, "{", R"({"keep_loaded_while_window_open":true,)"), snake)
                  .keepLoadedWhileWindowOpen,
              true);

    struct Case {
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {replaced(body, R"("persistence_duration":30,)"), "persistenceDuration"},
        {replaced(body, R"("use_region_selection":false)", R"("use_region_selection":null)"), "useRegionSelection"},
        {replaced(body, R"("close_assistant_session_on_insert":true,)"), "closeAssistantSessionOnInsert"},
        {replaced(body, R"("auto")", R"("Auto")"), "assistantOutputPasteMode"},
        {replaced(body, R"("auto")", R"("sometimes")"), "assistantOutputPasteMode"},
        {replaced(body, R"("vision_model":"v")", R"("vision_model":1)"), "visionModel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(RecordDecoder::of<ReasoningSettingsModel>(snake), c.body), c.path) << c.body;
    for (const auto mode : json::allCases<AssistantOutputPasteMode>())
        EXPECT_EQ(json::fromRawText<AssistantOutputPasteMode>(json::rawText(mode)), mode);
}

} // namespace
} // namespace nuvlo::testing
