#include "Support/StandInBackend/FirstRun.h"

#include "Models/AppearanceSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/TranscriptionSettings.h"
#include "Platform/JSON/Coding.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/StandInBackend/DefaultBehaviorSettings.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"
#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

void serveFirstRun(StandInBackend& backend)
{
    backend.seedSettings("/settings/hotkeys", defaultHotkeySettings());
    backend.seedSettings("/settings/behavior", defaultBehaviorSettings());
    backend.seedSettings("/settings/activity-capture",
                         R"({"enabled":false,"start_at_startup":false,"frequency_minutes":5,"processing_model":"",)"
                         R"("processing_mode":"realtime","scheduled_processing_time":"02:00","processing_max_records":50,)"
                         R"("max_file_age_days":30,"max_storage_mb":500,"auto_cleanup_enabled":true,"excluded_bundle_ids":[]})");
    // The records the client falls back on are what a fresh backend holds.
    backend.seedSettings("/settings/general", json::encodeJSON(GeneralSettings{}));
    backend.seedSettings("/settings/appearance", json::encodeJSON(AppearanceSettings{}));
    backend.seedSettings("/settings/agent-task", json::encodeJSON(defaultAgentTaskSettings()));
    backend.seedSettings("/settings/transcription", json::encodeJSON(TranscriptionSettings{}));
    backend.seedSettings("/settings/voice-listener/settings", R"({"voice_listener_enabled":false})");
    backend.seedSettings("/settings/meeting-detection",
                         R"({"enabled":false,"start_at_startup":false,"mode":"auto","poll_seconds":5,"excluded_bundle_ids":[],)"
                         R"("excluded_app_names":[],"cooldown_minutes":1,"use_calendar_enrichment":false,)"
                         R"("require_calendar_match":false,"auto_end":true,"inactivity_timeout_minutes":10})");
    backend.script("GET", "/meeting-detection/status",
                   {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":false,"is_running":false})")});
    backend.script("GET", "/models/download/active", {ScriptedAnswer::json(200, R"({"downloads":[]})")});
}

} // namespace nuvlo::testing
