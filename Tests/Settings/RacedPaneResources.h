// Pane resources as the stand-in keeps them for the load-order table: seeded afresh for each case,
// read and written as the backend does. A read is a template route, so the table's own late
// read of the plain path, once installed, answers in its place.
#pragma once

#include <algorithm>
#include <string>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

// A catalogue whose one model is installed, so a load follows no download.
inline void serveModelsPane(StandInBackend& backend)
{
    backend.seedSettings("/settings/models", R"({"selected_model":"m","local_vision_fallback_enabled":false,
        "local_vision_model_id":"Qwen-qwen3vl-8b-instruct-q4km","reasoning_fallback_enabled":true,
        "reasoning_fallback_model_id":""})");
    backend.script("GET", "/models/available",
                   {ScriptedAnswer::json(200, R"({"llm":{"variants":{"small":{"name":"Small","size":"800MB",
                        "capabilities":["reasoning"],"valid":true,"path":"/m/small.gguf"}}}})")});
    backend.script("GET", "/models/system-info",
                   {ScriptedAnswer::json(200, R"({"totalRamGB":16,"isAppleSilicon":true,"gpuAvailable":true,
                        "platform":"Darwin","machine":"arm64"})")});
}

// A resource whose read answers it bare, not in the settings envelope.
inline std::string bareRead(const boost::json::value& held) { return json::write(held); }

// The profile kept as a settings resource: a save merges its fields and answers the whole profile.
inline void serveProfile(StandInBackend& backend)
{
    backend.seedSettings("/user/profile", R"({"id":"default","full_name":"Grace Hopper","job_title":null})");
    backend.handle("GET", "/{root}/profile", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings("/user/profile"))));
    });
    backend.handle("POST", "/user/profile", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings("/user/profile")).as_object();
        const auto fields = json::parse(request.body);
        for (const auto& [key, value] : fields.as_object())
            held[key] = value;
        auto body = json::write(held);
        backend.seedSettings("/user/profile", body);
        return ScriptedAnswer::json(200, std::move(body));
    });
}

// The cloud reasoning models with no key: the master switch and each provider's switch are
// written to the one answer their read gives.
inline void serveCloudModels(StandInBackend& backend)
{
    constexpr const char* path = "/settings/api_models";
    backend.seedSettings(path, R"({"status":"success","settings":{"use_api_models":false,"api_extended_thinking":false,
        "current_models":{"reasoning":"","vision":"","language":""}},"api_models":{
        "anthropic":{"enabled":false,"has_key":false,"models":{}},"gemini":{"enabled":false,"has_key":false,"models":{}},
        "openai":{"enabled":false,"has_key":false,"models":{}}}})");
    backend.handle("GET", "/{area}/api_models", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings(path))));
    });
    const auto write = [&backend](const char* at) {
        return [&backend, at](const RecordedRequest& request) {
            auto held = json::parse(*backend.settings(path));
            const auto fields = json::parse(request.body);
            auto pointer = std::string(at);
            if (const auto found = request.parameters.find("provider"); found != request.parameters.end())
                pointer = "/api_models/" + found->second + "/enabled";
            held.at_pointer(pointer) = fields.at("enabled");
            backend.seedSettings(path, json::write(held));
            return ScriptedAnswer::json(200, R"({"status":"success"})");
        };
    };
    backend.handle("PUT", "/settings/api_models/toggle", write("/settings/use_api_models"));
    backend.handle("PUT", "/settings/api_models/api_providers/{provider}", write(""));
}

// The cloud transcription models, none listed yet, with the general model settings leaving both
// switches to the list.
inline void serveCloudTranscription(StandInBackend& backend)
{
    constexpr const char* path = "/settings/api_models/transcription";
    backend.seedSettings("/settings/models", R"({"selected_model":"m"})");
    backend.seedSettings(path, R"({"status":"success","models":[],"api_transcription_models_enabled":false,
        "current_model":"whisper-local","providers":{"openai":{"enabled":false,"has_key":true}}})");
    backend.handle("GET", "/settings/api_models/{pane}", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings(path))));
    });
    backend.handle("PUT", std::string(path) + "/toggle", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        held.at("api_transcription_models_enabled") = json::parse(request.body).at("enabled");
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, json::write(boost::json::object{
            {"status", "success"}, {"api_transcription_models_enabled", held.at("api_transcription_models_enabled")},
            {"providers_enabled", {{"openai", held.at_pointer("/providers/openai/enabled")}}}}));
    });
    backend.handle("PUT", std::string(path) + "/providers/openai", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        held.at_pointer("/providers/openai/enabled") = json::parse(request.body).at("enabled");
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, R"({"status":"success"})");
    });
}

// The page's update of an endpoint model, renamed.
inline boost::json::object customModelUpdate(const char* id, const char* name)
{
    return {{"type", "requestUpdateModel"}, {"modelId", id}, {"displayName", name}, {"handler", "openai_compatible"},
            {"contextWindow", 4096}, {"maxOutputTokens", 512}, {"requiresAuth", false}, {"features", boost::json::array{}}};
}

// Two endpoint models and a GGUF one not downloaded yet; an update merges its fields into the
// model's entry and answers it, a download gives the model its file at once.
inline void serveCustomModels(StandInBackend& backend)
{
    constexpr const char* path = "/models/custom";
    backend.seedSettings(path, R"({"models":{
        "alpha":{"display_name":"Alpha","handler":"openai_compatible","base_url":"http://alpha.example"},
        "beta":{"display_name":"Beta","handler":"openai_compatible","base_url":"http://beta.example"},
        "gguf":{"display_name":"Gguf","handler":"llama_cpp","download_url":"https://hf.example/r","model_path":""}},"count":3})");
    backend.handle("POST", "/models/custom/{id}/download", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        const auto file = "/m/" + request.parameters.at("id") + ".gguf";
        held.at("models").at(request.parameters.at("id")).at("model_path") = file;
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, json::write(boost::json::object{{"success", true}, {"message", "Downloaded"}, {"model_path", file}}));
    });
    backend.handle("GET", "/models/custom/{id}/download/progress", [](const RecordedRequest& request) {
        return ScriptedAnswer::json(200, json::write(boost::json::object{
            {"model_id", request.parameters.at("id")}, {"progress", 1.0}, {"status", "completed"}}));
    });
    backend.handle("GET", "/{root}/custom", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings(path))));
    });
    backend.handle("PUT", "/models/custom/{id}", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        auto& entry = held.at("models").at(request.parameters.at("id")).as_object();
        const auto fields = json::parse(request.body);
        for (const auto& [key, value] : fields.as_object())
            if (!value.is_null())
                entry[key] = value;
        auto answer = json::write(boost::json::object{{"model_id", request.parameters.at("id")}, {"config", entry}});
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, std::move(answer));
    });
}

// Three dictations, newest first; a deletion takes one out of the list, a re-transcription gives
// one its new text at once.
inline void serveDictationHistory(StandInBackend& backend)
{
    constexpr const char* path = "/transcription/history";
    boost::json::array rows;
    for (const char* id : {"r1", "r2", "r3"})
        rows.push_back({{"id", id}, {"timestamp", "2024-05-06T10:00:00Z"}, {"transcription_text", std::string("text of ") + id},
                        {"model_name", "whisper"}, {"audio_file_path", std::string("/audio/") + id + ".wav"},
                        {"language", "en"}, {"was_edited", false}});
    backend.seedSettings(path, json::write(boost::json::object{{"success", true}, {"transcriptions", std::move(rows)}}));
    backend.handle("GET", "/transcription/{list}", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings(path))));
    });
    backend.handle("DELETE", "/transcription/{id}", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        auto& rows = held.at("transcriptions").as_array();
        const auto kept = std::remove_if(rows.begin(), rows.end(), [&](const boost::json::value& row) {
            return row.at("id").as_string() == request.parameters.at("id");
        });
        rows.erase(kept, rows.end());
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, R"({"success":true})");
    });
    backend.handle("POST", "/transcription/{id}/retranscribe", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path));
        const auto text = "again " + request.parameters.at("id");
        for (auto& row : held.at("transcriptions").as_array())
            if (row.at("id").as_string() == request.parameters.at("id"))
                row.at("transcription_text") = text;
        backend.seedSettings(path, json::write(held));
        return ScriptedAnswer::json(200, json::write(boost::json::object{{"success", true}, {"text", text}}));
    });
}

// Meeting cloud transcription, off; a settings change merges its patch and answers the whole state.
inline void serveMeetingCloudTranscription(StandInBackend& backend)
{
    constexpr const char* path = "/meetings/cloud-transcription";
    backend.seedSettings(path, R"({"enabled":false,"provider":"deepgram","connection":"own_key",
        "providers":{"deepgram":{"has_key":true},"assemblyai":{"has_key":false}}})");
    backend.handle("GET", "/{root}/cloud-transcription", [&backend](const RecordedRequest&) {
        return ScriptedAnswer::json(200, bareRead(json::parse(*backend.settings(path))));
    });
    backend.handle("PUT", std::string(path) + "/settings", [&backend](const RecordedRequest& request) {
        auto held = json::parse(*backend.settings(path)).as_object();
        const auto patch = json::parse(request.body);
        for (const auto& [key, value] : patch.as_object())
            held[key] = value;
        auto body = json::write(held);
        backend.seedSettings(path, body);
        return ScriptedAnswer::json(200, std::move(body));
    });
}

} // namespace nuvlo::testing
