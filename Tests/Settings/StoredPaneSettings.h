// Settings resources as the backend stores them for the panes' tests, with empty lists.
#pragma once

namespace nuvlo::testing {

inline constexpr const char* listedDetection = R"({"enabled":true,"start_at_startup":false,"mode":"prompt","poll_seconds":10,
    "excluded_bundle_ids":[],"excluded_app_names":[],"cooldown_minutes":10,"use_calendar_enrichment":false,
    "require_calendar_match":false,"auto_end":false,"inactivity_timeout_minutes":2})";

inline constexpr const char* listedSuggestions = R"({"enabled":true,"frequency_minutes":2,"frequency_seconds":120,
    "evaluation_model":"","mode":"suggestion_only","enabled_capabilities":["assistant_session"],
    "auto_execute_capabilities":[],"minimum_confidence":0.75,"cooldown_minutes":30,"excluded_app_names":[],
    "allow_cloud_evaluation":false,"panel_size":[392,276],"panel_visible_on_launch":false})";

} // namespace nuvlo::testing
