#include "ActivityCaptureTest.h"

#include <boost/json/serialize.hpp>

#include "Platform/JSON/JSONParser.h"
#include "Settings/ActivityCapture/ActivityCaptureAppIcons.h"
#include "Support/Installed.h"

namespace nuvlo::testing {

namespace {

std::string withChanges(boost::json::object base, const boost::json::object& changes)
{
    for (const auto& [key, value] : changes) {
        if (value.is_null())
            base.erase(key);
        else
            base[key] = value;
    }
    return boost::json::serialize(base);
}

} // namespace

std::string storedActivitySettings(const boost::json::object& changes)
{
    return withChanges({{"enabled", true},
                        {"start_at_startup", true},
                        {"frequency_minutes", 5},
                        {"processing_model", "stored-model"},
                        {"processing_mode", "realtime"},
                        {"scheduled_processing_time", "02:30"},
                        {"processing_max_records", 50},
                        {"max_file_age_days", 14},
                        {"max_storage_mb", 1000},
                        {"auto_cleanup_enabled", true},
                        {"excluded_bundle_ids", boost::json::array{"org.example.Mail"}},
                        {"idle_threshold_seconds", 300},
                        {"post_wake_grace_seconds", 20}},
                       changes);
}

std::string activityStatusAnswer(const boost::json::object& changes)
{
    return withChanges({{"enabled", true},
                        {"frequency_minutes", 5},
                        {"pending_captures_count", 4},
                        {"failed_captures_count", 1},
                        {"total_captures_today", 3},
                        {"total_captures_last_7_days", 21},
                        {"total_captures_last_30_days", 90}},
                       changes);
}

std::string activityProgress(bool active)
{
    return withChanges({{"active", active},
                        {"total", 10},
                        {"processed", active ? 4 : 10},
                        {"succeeded", active ? 4 : 10},
                        {"failed", 0},
                        {"remaining", active ? 6 : 0},
                        {"cancel_requested", false},
                        {"max_records", 50}},
                       {});
}

ActivityCaptureTest::ActivityCaptureTest()
{
    backend->seedSettings(std::string(activitySettingsPath), storedActivitySettings());
    backend->script("GET", "/activity-capture/status", {ScriptedAnswer::json(200, activityStatusAnswer())});
    backend->script("GET", "/api/v1/capture-management/stats",
                    {ScriptedAnswer::json(200, R"({"total_files": 12, "total_size_bytes": 4096, "files_last_7_days": 5,
                      "size_last_7_days_bytes": 2048, "files_last_30_days": 12, "size_last_30_days_bytes": 4096})")});
    backend->script("GET", "/api/v1/capture-management/settings",
                    {ScriptedAnswer::json(200, R"({"auto_cleanup_enabled": true, "retention_days": 30, "cleanup_hour": 3,
                      "cleanup_minute": 15})")});
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({})")});
    backend->script("GET", "/settings/api_models/reasoning",
                    {ScriptedAnswer::json(200, R"({"status": "success", "api_models_enabled": false, "models": []})")});
    run(client().updatePortAndCheckStatus()).value();
    Installed<ActivityCaptureStatusItem>::install(statusItem);
    ActivityCaptureSettingsViewModel::Services services{
        .eligibilityMonitor = [this] { return &monitor; },
        .captureActiveWindow = [this](std::vector<std::string> excluded) -> boost::asio::awaitable<ActivityCaptureSettingsViewModel::CaptureResult> {
            captureExclusions.push_back(std::move(excluded));
            co_return nextCapture;
        }};
    model = ActivityCaptureSettingsViewModel::make(client(), std::move(services));
}

ActivityCaptureTest::~ActivityCaptureTest()
{
    model.reset();
    env.runUntilIdle();
    Installed<ActivityCaptureStatusItem>::install(nullptr);
    ActivityCaptureAppIcons::clearCache();
}

void ActivityCaptureTest::finish(boost::asio::awaitable<void> operation)
{
    StartedTask<void> task(std::move(operation));
    env.settle();
    ASSERT_TRUE(task.done());
    task.value();
}

std::vector<boost::json::object> ActivityCaptureTest::settingsWrites() const
{
    std::vector<boost::json::object> bodies;
    for (const auto& recorded : requestsTo(std::string(activitySettingsPath)))
        if (recorded.method == "PUT")
            bodies.push_back(json::parse(recorded.body).as_object());
    return bodies;
}

void ActivityCaptureTest::takeBackendDown()
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, R"({"status":"starting"})")});
    run(client().updatePortAndCheckStatus()).value();
    ASSERT_FALSE(client().isBackendAvailable());
}

} // namespace nuvlo::testing
