// The reasoning and memory panes' resources and reads as a quiet backend answers them: stored
// settings, writing samples and memory proposals seeded afresh (the two lists kept as resources
// of the stand-in that additions and declines change), and catalogues that do not change.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include <boost/json/object.hpp>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

// The body a read of a resource answers, given what the backend holds.
using ResourceAnswer = std::function<std::string(const boost::json::value& held)>;

// The writing samples, newest first, kept as one resource of the stand-in: {"samples": [...]}.
inline const std::string writingSamplesPath = "/user/writing-samples";

inline std::string writingSamplesAnswer(const boost::json::value& held)
{
    const auto& samples = held.at("samples").as_array();
    return json::write(boost::json::object{{"samples", samples}, {"total", samples.size()}, {"limit", 100}, {"offset", 0}});
}

inline boost::json::object writingSample(std::string id, std::string content)
{
    return {{"id", std::move(id)}, {"user_id", "u"}, {"source_type", "manual_entry"}, {"context_type", "email_reply"},
            {"content", std::move(content)}, {"content_hash", "h"}, {"was_edited", false},
            {"created_at", "2024-05-01T09:30:00Z"}};
}

// Reads answer the samples; an addition goes first, as "w" and the count it makes.
inline void serveWritingSamples(StandInBackend& backend)
{
    backend.seedSettings(writingSamplesPath, json::write(boost::json::object{{"samples", {writingSample("w1", "Hi")}}}));
    backend.handle("GET", writingSamplesPath, [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, writingSamplesAnswer(json::parse(*backend.settings(writingSamplesPath))));
    });
    backend.handle("POST", writingSamplesPath, [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(writingSamplesPath));
        auto& samples = held.at("samples").as_array();
        const auto content = json::parse(request.body).at("content").as_string();
        samples.insert(samples.begin(), writingSample("w" + std::to_string(samples.size() + 1), std::string(content)));
        backend.seedSettings(writingSamplesPath, json::write(held));
        return ScriptedAnswer::json(200, "{}");
    });
}

// The memories page's settings object for the stored memories settings, `historyDays` aside.
inline boost::json::object pageMemoriesSettings(int historyDays)
{
    return {{"enabledSources", boost::json::array{"mail"}},
            {"historyDays", historyDays},
            {"cardingEnabled", true},
            {"cardingIntervalMinutes", 60},
            {"limitPerSourcePerPass", 50},
            {"narrativeEnabled", false},
            {"narrativeModel", ""},
            {"narrativeMode", "batch"},
            {"narrativeScheduledTime", "02:00"},
            {"narrativeIntervalMinutes", 120},
            {"narrativeBatchSize", 10},
            {"narrativeMaxAttempts", 3},
            {"narrativeMaxRecords", 500}};
}

// The memory proposals, kept as one resource of the stand-in: {"proposals": [...]}.
inline const std::string memoryProposalsPath = "/memory/promotions";

inline std::string memoryProposalsAnswer(const boost::json::value& held)
{
    return json::write(boost::json::object{{"proposals", held.at("proposals")}});
}

// Three proposals listed; a declined one is gone.
inline void serveMemoryProposals(StandInBackend& backend)
{
    boost::json::array proposals;
    for (const auto* id : {"p1", "p2", "p3"})
        proposals.push_back({{"id", id}, {"target_file_name", "profile.md"}, {"entry", "Likes tea"}, {"source", "task"},
                             {"created_at", "2026-01-01T00:00:00Z"}, {"status", "pending"}});
    backend.seedSettings(memoryProposalsPath, json::write(boost::json::object{{"proposals", std::move(proposals)}}));
    backend.handle("GET", memoryProposalsPath, [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, memoryProposalsAnswer(json::parse(*backend.settings(memoryProposalsPath))));
    });
    backend.handle("POST", memoryProposalsPath + "/{id}/decline", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(memoryProposalsPath));
        auto& proposals = held.at("proposals").as_array();
        const auto declined = std::find_if(proposals.begin(), proposals.end(), [&](const boost::json::value& proposal) {
            return proposal.at("id").as_string() == request.parameters.at("id");
        });
        if (declined != proposals.end())
            proposals.erase(declined);
        backend.seedSettings(memoryProposalsPath, json::write(held));
        return ScriptedAnswer::json(200, "{}");
    });
}

inline void serveReasoningAndMemory(StandInBackend& backend)
{
    backend.seedSettings("/settings/derozu", R"({"enabled_sources": ["mail"], "history_days": 30, "carding_enabled": true,
        "carding_interval_minutes": 60, "limit_per_source_per_pass": 50, "narrative_enabled": false, "narrative_model": "",
        "narrative_mode": "batch", "narrative_scheduled_time": "02:00", "narrative_interval_minutes": 120,
        "narrative_batch_size": 10, "narrative_max_attempts": 3, "narrative_max_records": 500})");
    backend.seedSettings("/settings/memory-intelligence", R"({"memory_after_task_enabled": false, "memory_daily_enabled": false,
        "memory_daily_time_local": "03:00", "skill_after_task_enabled": true, "skill_daily_enabled": false,
        "skill_daily_time_local": "04:00", "skill_reconciliation_min_instances": 2})");
    backend.seedSettings("/settings/models", R"({"persistence_duration": 300, "vision_model": "v", "language_model": "l",
        "reasoning_model": "local-a", "transcription_model": "t", "use_api_models": false,
        "close_assistant_session_on_insert": false, "assistant_output_paste_mode": "always", "use_region_selection": false})");
    backend.seedSettings("/settings/agent-task",
                         R"({"enable_push_to_talk": false, "push_to_talk_threshold_ms": 750, "default_input_modality": "voice"})");
    backend.seedSettings("/settings/assistant-session",
                         R"({"enable_push_to_talk": false, "push_to_talk_threshold_ms": 750, "default_input_modality": "speak"})");
    backend.seedSettings("/settings/appearance", json::encodeJSON(AppearanceSettings{}));
    backend.script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({"llm": {"variants": {
        "a": {"model_id": "local-a", "name": "alpha", "capabilities": ["reasoning"], "valid": true}}}})")});
    backend.script("GET", "/settings/api_models/reasoning",
                   {ScriptedAnswer::json(200, R"({"status": "success", "api_models_enabled": false, "models": []})")});
    backend.script("GET", "/settings/derozu/stats", {ScriptedAnswer::json(200, R"({"collected": 0, "summarized": 0,
        "awaiting_summary": 0, "awaiting_retry": 0, "failed": 0, "awaiting_collection": 0, "by_source": []})")});
    backend.script("GET", "/settings/derozu/narrative/progress", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    backend.script("POST", "/settings/derozu/narrative/run-now", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    backend.script("GET", "/memory/", {ScriptedAnswer::json(200, R"({"documents": []})")});
    backend.script("GET", "/memory/skills", {ScriptedAnswer::json(200, R"({"skills": []})")});
    backend.script("GET", "/memory/skill-candidates", {ScriptedAnswer::json(200, R"({"candidates": []})")});
    backend.script("GET", "/memory/reconciliation/session/status",
                   {ScriptedAnswer::json(200, R"({"active": false, "pending_count": 0, "action_count": 0})")});
    serveWritingSamples(backend);
    serveMemoryProposals(backend);
}

} // namespace nuvlo::testing
