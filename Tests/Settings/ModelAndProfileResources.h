// The models pane's and the profile pane's resources as the stand-in keeps them for the load-order
// table: seeded afresh for each case, read and written as the backend does.
#pragma once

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

// The profile as its read answers: bare, not in the settings envelope.
inline std::string profileRead(const boost::json::value& held) { return json::write(held); }

// The profile kept as a settings resource: a save merges its fields and answers the whole
// profile. Its read is a template route, so the table's own late read of the plain path, once
// installed, answers in its place.
inline void serveProfile(StandInBackend& backend)
{
    backend.seedSettings("/user/profile", R"({"id":"default","full_name":"Grace Hopper","job_title":null})");
    backend.handle("GET", "/user/{resource}", [&backend](const RecordedRequest& request) {
        return ScriptedAnswer::json(200, profileRead(json::parse(*backend.settings("/user/" + request.parameters.at("resource")))));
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

} // namespace nuvlo::testing
