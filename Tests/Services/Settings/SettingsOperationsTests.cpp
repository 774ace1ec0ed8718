// Activity capture, API models and keys, the voice listener, the conversation widget and browser
// automation against the stand-in backend.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/EncodingError.h"
#include "Services/Settings/APIModelSettingsAPI.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Services/Settings/BrowserAutomationSettingsAPI.h"
#include "Services/Settings/ConversationWidgetSettingsAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"
#include "Services/Settings/VoiceListenerSettingsAPI.h"
#include "Models/RecordCodingTesting.h"
#include "SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

const std::string kActivitySettings =
    R"({"enabled":true,"start_at_startup":false,"frequency_minutes":2.5,"processing_model":"m","processing_mode":"realtime",)"
    R"("scheduled_processing_time":"02:00","processing_max_records":50,"max_file_age_days":7,"max_storage_mb":512,)"
    R"("auto_cleanup_enabled":true,"excluded_bundle_ids":["com.a"]})";

const std::string kBrowserSettings =
    R"({"sensitive_fill_policy":"approved_domains","foreground_control_policy":"background_only",)"
    R"("default_session_mode":"user_browser","preferred_user_browser":"chrome","approved_sensitive_fill_domains":[],)"
    R"("show_action_highlights":true,"record_browser_action_trace":false,"allow_visual_fallback":true})";

using SettingsOperationsTests = SettingsAPITest;

template <class T>
boost::asio::awaitable<void> discarding(boost::asio::awaitable<T> task)
{
    co_await std::move(task);
}

// Each of these reads the availability flag first.
TEST_F(SettingsOperationsTests, WithTheBackendMarkedUnavailableNothingIsSent)
{
    ASSERT_FALSE(client().isBackendAvailable());
    APIClient& c = client();
    const std::vector<std::pair<std::string, std::function<boost::asio::awaitable<void>()>>> operations = {
        {"activity read", [&c] { return discarding(getActivityCaptureSettings(c)); }},
        {"activity exclusions", [&c] { return discarding(updateActivityCaptureExcludedBundleIds(c, {"com.a"})); }},
        {"activity startup", [&c] { return discarding(updateActivityCaptureStartAtStartup(c, true)); }},
        {"api models", [&c] { return discarding(getApiModelSettings(c)); }},
        {"api toggle", [&c] { return discarding(toggleApiModels(c, true)); }},
        {"api provider", [&c] { return discarding(updateApiProviderSettings(c, "openai", true, false)); }},
        {"api model", [&c] { return discarding(updateApiModelSettings(c, "openai", "gpt", true, std::nullopt)); }},
        {"api key", [&c] { return discarding(setApiKey(c, "openai", "sk-1")); }},
        {"api key test", [&c] { return discarding(testApiKey(c, "openai", "sk-1")); }},
        {"listener read", [&c] { return discarding(getVoiceListenerSettings(c)); }},
        {"listener write", [&c] { return discarding(updateVoiceListenerSettings(c, true)); }},
        {"transcription models", [&c] { return discarding(getApiTranscriptionModels(c)); }},
        {"swap", [&c] { return discarding(swapTranscriptionModel(c, "whisper")); }},
        {"transcription toggle", [&c] { return discarding(toggleApiTranscriptionModels(c, false)); }},
        {"transcription provider", [&c] { return discarding(updateTranscriptionProvider(c, "openai", true)); }},
        {"transcription model", [&c] { return discarding(updateTranscriptionApiModel(c, "openai", "w", true, false)); }},
        {"browser read", [&c] { return discarding(getBrowserAutomationSettings(c)); }},
        {"browser write", [&c] { return discarding(updateBrowserAutomationSettings(c, {})); }},
        {"browser domain", [&c] { return discarding(deleteBrowserSensitiveDomainApproval(c, "a.com")); }},
    };
    for (const auto& [name, start] : operations)
        EXPECT_EQ(failure(run(start())), "The Nuvlo backend is not available right now.") << name;
    EXPECT_EQ(backend->requestCount(), 0u);
    const auto listenerLines = devLogLines();
    EXPECT_NE(std::find(listenerLines.begin(), listenerLines.end(), "[ERROR] Backend not available for getVoiceListenerSettings"),
              listenerLines.end());
    EXPECT_NE(std::find(listenerLines.begin(), listenerLines.end(), "[ERROR] Backend not available for updateVoiceListenerSettings"),
              listenerLines.end());
}

TEST_F(SettingsOperationsTests, ActivityCaptureReadsTheRecordAndWritesOneKey)
{
    markBackendAvailable();
    backend->script("GET", "/settings/activity-capture",
                    {ScriptedAnswer::json(200, R"({"settings":)" + kActivitySettings + "}"),
                     ScriptedAnswer::json(200, R"({"settings":{"start_at_startup":true}})")});
    const auto read = run(getActivityCaptureSettings(client())).value();
    EXPECT_EQ(read.idleThresholdSeconds, 120);
    EXPECT_EQ(read.postWakeGraceSeconds, 5);
    EXPECT_EQ(read.excludedBundleIds, std::vector<std::string>{"com.a"});
    EXPECT_TRUE(run(getActivityCaptureSettings(client())).failureAs<json::DecodingError>());
    EXPECT_EQ(devLogLines(), (std::vector<std::string>{
                                 "[INFO] 📤 GET request to fetch Activity Capture settings: /settings/activity-capture",
                                 "[INFO] 📤 GET request to fetch Activity Capture settings: /settings/activity-capture",
                                 "[ERROR] ❌ Failed to fetch Activity Capture settings: settings.enabled: No value associated with this key."}));

    const auto updated = R"({"status":"success","updated_settings":)" + kActivitySettings + "}";
    backend->script("PUT", "/settings/activity-capture",
                    {ScriptedAnswer::json(200, updated), ScriptedAnswer::json(200, updated), ScriptedAnswer::json(200, updated),
                     ScriptedAnswer::json(200, R"({"status":"success"})")});
    EXPECT_EQ(run(updateActivityCaptureExcludedBundleIds(client(), {"com.b", "com.a"})).value(), read);
    run(updateActivityCaptureExcludedBundleIds(client(), {})).value();
    run(updateActivityCaptureStartAtStartup(client(), false)).value();
    EXPECT_TRUE(run(updateActivityCaptureStartAtStartup(client(), true)).failureAs<json::DecodingError>());
    const auto sent = requestsTo("/settings/activity-capture");
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2].body, R"({"excluded_bundle_ids":["com.b","com.a"]})");
    EXPECT_EQ(sent[3].body, R"({"excluded_bundle_ids":[]})");
    EXPECT_EQ(sent[4].body, R"({"start_at_startup":false})");
    EXPECT_EQ(devLogLines().size(), 3u) << "the writes log nothing";
}

TEST_F(SettingsOperationsTests, APIModelOperationsEncodeTheirPathsAndBodiesAndNeverLogTheKey)
{
    markBackendAvailable();
    backend->script("", "/settings/api_models/toggle", {ScriptedAnswer::json(500, "{}")});
    for (const auto* path : {"/settings/api_models/api_keys", "/settings/api_models/api_keys/test"})
        backend->script("POST", path, {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    const std::string key = "sk-live-very-secret";
    run(getApiModelSettings(client()));
    EXPECT_EQ(failure(run(toggleApiModels(client(), true))), "The Nuvlo backend returned an error (HTTP 500).");
    run(updateApiProviderSettings(client(), "x/y", true, false));
    run(updateApiModelSettings(client(), "openai", "org/m", false, std::nullopt));
    run(updateApiModelSettings(client(), "openai", "m", true, std::vector<std::string>{"chat", "vision"}));
    run(setApiKey(client(), "openai", key));
    run(testApiKey(client(), "openai", key));
    EXPECT_EQ(failure(run(updateApiModelSettings(client(), "openai", "org/../m", true, std::nullopt))),
              "Could not build a valid request URL.");

    std::vector<std::string> targets;
    std::vector<std::string> bodies;
    for (const auto& request : backend->requests())
        if (request.path != "/health") {
            targets.push_back(request.method + " " + request.target);
            bodies.push_back(request.body);
        }
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "GET /settings/api_models", "PUT /settings/api_models/toggle",
                           "PUT /settings/api_models/api_providers/x%2Fy", "PUT /settings/api_models/openai/org/m",
                           "PUT /settings/api_models/openai/m", "POST /settings/api_models/api_keys",
                           "POST /settings/api_models/api_keys/test"}));
    EXPECT_EQ(bodies[1], R"({"enabled":true})");
    EXPECT_EQ(bodies[2], R"({"enabled":true,"use_own_api_key":false})");
    EXPECT_EQ(bodies[3], R"({"enabled":false})");
    EXPECT_EQ(bodies[4], R"({"enabled":true,"set_as_default_for":["chat","vision"]})");
    EXPECT_EQ(bodies[5], R"({"provider":"openai","key":"sk-live-very-secret"})");
    EXPECT_EQ(bodies[6], bodies[5]);

    const auto lines = logLines();
    for (const auto& expected : {std::string("📤 PUT request to toggle API models: /settings/api_models/toggle, enabled: true"),
                                 std::string("❌ Failed to toggle API models: The Nuvlo backend returned an error (HTTP 500)."),
                                 std::string("📤 PUT request to update API model: /settings/api_models/openai/org/m, enabled: false, setAsDefaultFor: none"),
                                 std::string("📤 PUT request to update API model: /settings/api_models/openai/m, enabled: true, setAsDefaultFor: chat,vision"),
                                 std::string("📤 POST request to set API key for openai"), std::string("📥 API key set response received"),
                                 std::string("📤 POST request to test API key for openai")})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    for (const auto& line : lines)
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(SettingsOperationsTests, VoiceListenerReportsTheBackendsValue)
{
    markBackendAvailable();
    const std::string path = "/settings/voice-listener/settings";
    backend->script("GET", path, {ScriptedAnswer::json(200, R"({"status":"ok","settings":{"voice_listener_enabled":true}})"),
                                  ScriptedAnswer::json(200, R"({"settings":{"voice_listener_enabled":true}})")});
    backend->script("PUT", path, {ScriptedAnswer::json(200, R"({"status":"ok","updated_settings":{"voice_listener_enabled":false}})")});
    EXPECT_TRUE(run(getVoiceListenerSettings(client())).value().voiceListenerEnabled);
    EXPECT_TRUE(run(getVoiceListenerSettings(client())).failureAs<json::DecodingError>());
    EXPECT_FALSE(run(updateVoiceListenerSettings(client(), true)).value().voiceListenerEnabled) << "the backend's answer wins";
    EXPECT_EQ(requestsTo(path).back().body, R"({"voice_listener_enabled":true})");
    EXPECT_EQ(devLogLines(), (std::vector<std::string>{
                                 "[INFO] 📤 GET request for Voice Listener settings: /settings/voice-listener/settings",
                                 "[INFO] 📥 Successfully fetched Voice Listener settings. Enabled: true",
                                 "[INFO] 📤 GET request for Voice Listener settings: /settings/voice-listener/settings",
                                 "[ERROR] ❌ Failed to fetch Voice Listener settings: status: No value associated with this key.",
                                 "[INFO] 📤 PUT request to update Voice Listener settings: /settings/voice-listener/settings, enabled: true",
                                 "[INFO] 📥 Successfully updated Voice Listener settings. Enabled: false"}));
}

TEST_F(SettingsOperationsTests, ConversationWidgetCachesItsFirstReadAndWritesOneKey)
{
    const std::string path = "/settings/conversation-widget";
    backend->script("GET", path, {ScriptedAnswer::json(200, R"({"status":"ok","settings":{"is_sidebar_collapsed":true}})"),
                                  ScriptedAnswer::json(200, R"({"status":"ok","settings":{"is_sidebar_collapsed":false,"widget_size":[1,2]}})")});
    backend->script("PUT", path, {ScriptedAnswer::text(200, "not json")});
    const auto cached = getCachedConversationWidgetSettings(client());
    EXPECT_EQ(cached, (ConversationWidgetSettings{std::nullopt, std::nullopt, true, std::nullopt}));

    markBackendAvailable();
    run(updateConversationWidgetSize(client(), 812.7, 640.2)).value();
    run(updateConversationWidgetPosition(client(), 100.5, 200.25, 3)).value();
    EXPECT_EQ(run(getConversationWidgetSettings(client())).value().widgetSize, (WidgetSize{1, 2}));
    EXPECT_EQ(getCachedConversationWidgetSettings(client()), cached) << "neither the writes nor the read touch the cache";

    for (const double size : {std::nan(""), std::numeric_limits<double>::infinity(), 1e19, -1e19})
        EXPECT_TRUE(run(updateConversationWidgetSize(client(), 10, size)).failureAs<std::invalid_argument>()) << size;
    for (const double coordinate : {std::nan(""), -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(run(updateConversationWidgetPosition(client(), coordinate, 10, 1)).failureAs<json::EncodingError>())
            << coordinate;
    const auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 4u) << "nothing sent for a size or position that cannot be written";
    EXPECT_EQ(sent[1].body, R"({"widget_size":[812,640]})");
    EXPECT_EQ(sent[2].body, R"({"widget_position":[100.5,200.25,3]})");
}

TEST_F(SettingsOperationsTests, ConversationWidgetDefaultsWhenTheFirstReadFails)
{
    writePortFile(unusedPort);
    const ConversationWidgetSettings defaults{WidgetSize{700, 600}, std::nullopt, false, std::nullopt};
    EXPECT_EQ(getCachedConversationWidgetSettings(client()), defaults);
    writePortFile(backend->port());
    run(client().updatePortAndCheckStatus()).value();
    EXPECT_EQ(getCachedConversationWidgetSettings(client()), defaults);
    EXPECT_TRUE(requestsTo("/settings/conversation-widget").empty());
}

TEST_F(SettingsOperationsTests, BrowserAutomationSendsWhatChangesAndOneDomainSegment)
{
    markBackendAvailable();
    const std::string path = "/settings/browser-automation";
    backend->script("GET", path, {ScriptedAnswer::json(200, R"({"settings":)" + kBrowserSettings + "}"),
                                  ScriptedAnswer::json(200, R"({"settings":)" +
                                                                replaced(kBrowserSettings, R"("user_browser")", R"("kiosk")") + "}")});
    backend->script("PUT", path, {ScriptedAnswer::json(200, R"({"status":"ok","updated_settings":)" + kBrowserSettings + "}")});
    EXPECT_EQ(run(getBrowserAutomationSettings(client())).value().preferredUserBrowser, BrowserPreferredUserBrowser::chrome);
    EXPECT_TRUE(run(getBrowserAutomationSettings(client())).failureAs<json::DecodingError>()) << "an unknown session mode";
    UpdateBrowserAutomationSettingsRequest change;
    change.showActionHighlights = false;
    const auto updated = run(updateBrowserAutomationSettings(client(), change)).value();
    EXPECT_TRUE(updated.allowVisualFallback);
    EXPECT_EQ(requestsTo(path).back().body, R"({"show_action_highlights":false})");

    backend->script("DELETE", path + "/sensitive-domains/shop.example-1.com", {ScriptedAnswer::json(200, "{}")});
    run(deleteBrowserSensitiveDomainApproval(client(), "shop.example-1.com")).value();
    for (const auto* domain : {"a b", "a/../b"})
        EXPECT_EQ(failure(run(deleteBrowserSensitiveDomainApproval(client(), domain))),
                  "The Nuvlo backend returned an error (HTTP 404).");
    EXPECT_EQ(failure(run(deleteBrowserSensitiveDomainApproval(client(), ".."))), "Could not build a valid request URL.");
    std::vector<std::string> targets;
    for (const auto& request : backend->requests())
        if (request.method == "DELETE")
            targets.push_back(request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"/settings/browser-automation/sensitive-domains/shop.example-1.com",
                                                 "/settings/browser-automation/sensitive-domains/a%20b",
                                                 "/settings/browser-automation/sensitive-domains/a%2F..%2Fb"}));
}

} // namespace
} // namespace nuvlo::testing
