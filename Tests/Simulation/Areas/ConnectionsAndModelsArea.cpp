// The settings window's connections, models, account and profile panes, the download panel and
// the profile editor: the person saves and removes keys and tokens, signs in and out, downloads
// and cancels models, against a backend (and account service) that keeps what they change.
#include <mutex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessKeychain.h"
#include "Services/Auth/AccountCredentialStore.h"
#include "Services/Auth/AuthClient.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/Auth/LoginKeychainItems.h"
#include "Settings/RacedPaneResources.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

// What the backend keeps of the area's records, written on its thread, and what the person asked,
// read by the rules.
struct ConnectionsAndModelsRecord {
    struct Model {
        std::string type;
        std::string variant;
        bool installed = false;
        std::string status = "not_found";
        double progress = 0;
        // The cancels the backend took.
        std::size_t cancels = 0;
    };
    struct Asked {
        std::string requestId;
        std::weak_ptr<platform::WebView> page;
        // The backend's lists of running downloads given out by then, and the model's cancels it had taken.
        std::size_t listings = 0;
        std::size_t cancels = 0;
    };
    struct Closed {
        runtime::TimePoint at;
        std::size_t polls = 0;
    };

    mutable std::mutex mutex;
    // The backend's side.
    std::map<std::string, Model> models;
    runtime::Duration nextDownloadStartDelay{};
    runtime::Duration nextKeysReadDelay{};
    std::map<std::string, bool> hasKey;
    std::map<std::string, boost::json::object> connections;
    int connectionsMade = 0;
    std::map<std::string, boost::json::object> profiles;
    int profilesMade = 0;
    // The account service no longer takes the access token it gave; nor, with `refreshRefused`, the refresh token.
    bool accessExpired = false;
    bool refreshRefused = false;
    // The settings window's own polls: a download's progress and a device sign-in's.
    std::size_t settingsPolls = 0;
    // The lists of running downloads the download panel's monitor was given.
    std::size_t listings = 0;

    // The person's side, on the main thread.
    std::map<std::string, Asked> keysRemoved;
    std::set<std::string> vaultKeysRemoved;
    std::map<std::string, Asked> connectionsRemoved;
    std::map<std::string, Asked> downloadsCancelled;
    std::optional<Asked> signedOut;
    std::optional<Closed> settingsClosed;
    // What a task's page was told of each token it submitted.
    std::vector<std::string> tokenResults;
    // How many of each page's evaluations the shown-secret rule has read.
    std::map<const platform::WebView*, std::pair<std::weak_ptr<platform::WebView>, std::size_t>> scanned;
};

namespace connections {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::ScriptedAnswer;
using Record = ConnectionsAndModelsRecord;

constexpr const char* modelsBridge = "nuvloModelsSettingsBridge";
constexpr const char* customModelsBridge = "nuvloCustomModelsBridge";
constexpr const char* keysBridge = "nuvloReasoningApiModelsBridge";
constexpr const char* accountBridge = "nuvloAccountSettingsBridge";
constexpr const char* connectionsBridge = "nuvloConnectionsSettingsBridge";
constexpr const char* profileBridge = "nuvloProfileSettingsBridge";

// What the person types: a provider's key, a connection's token, a custom model's key.
const std::string& typedSecret(std::size_t which) { return SimulatedClient::plantedSecrets()[7 + which]; }

Record& recordOf(SimulatedClient& client) { return *client.changes.connectionsAndModels; }

ScriptedAnswer answering(const boost::json::value& body) { return ScriptedAnswer::json(200, boost::json::serialize(body)); }

std::optional<boost::json::object> objectOf(const std::string& text)
{
    boost::system::error_code error;
    auto value = boost::json::parse(text, error);
    if (error || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

std::string textOf(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

// The local model catalogue: two families, one size of each installed.
const std::vector<std::string>& modelIds()
{
    static const std::vector<std::string> ids{"llm-small", "llm-medium", "llm-large", "whisper-tiny", "whisper-base"};
    return ids;
}

boost::json::object activeDownloads(const Record& record)
{
    boost::json::array downloads;
    for (const auto& [id, model] : record.models)
        if (model.status == "downloading")
            downloads.push_back({{"modelId", id}, {"modelType", model.type}, {"variant", model.variant},
                                 {"progress", model.progress}, {"status", model.status}, {"totalDownloaded", 10},
                                 {"totalSize", 100}, {"message", "Downloading"}, {"currentFile", "model.gguf"},
                                 {"currentFilePercent", model.progress}, {"filesCompleted", 0}, {"totalFiles", 1}});
    return {{"downloads", std::move(downloads)}};
}

// A running download moves on by a fifth at each look, and ends installed.
ScriptedAnswer progressAnswer(Record& record, const std::string& id)
{
    std::lock_guard lock(record.mutex);
    ++record.settingsPolls;
    const auto found = record.models.find(id);
    if (found == record.models.end())
        return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
    auto& model = found->second;
    if (model.status == "downloading") {
        model.progress = std::min(100.0, model.progress + 20);
        if (model.progress >= 100) {
            model.status = "completed";
            model.installed = true;
        }
    }
    return answering({{"status", model.status}, {"progress", model.progress}, {"total_downloaded", model.progress},
                      {"total_size", 100}, {"message", model.status}});
}

ScriptedAnswer modelOperation(Record& record, const std::string& operation, const RecordedRequest& request)
{
    const auto body = objectOf(request.body).value_or(boost::json::object());
    const auto* nested = body.if_contains("request");
    const auto& fields = nested && nested->is_object() ? nested->as_object() : body;
    const auto id = textOf(fields, "model_type") + "-" + textOf(fields, "variant");
    std::lock_guard lock(record.mutex);
    const auto found = record.models.find(id);
    if (found == record.models.end())
        return answering({{"success", false}, {"message", "Unknown model"}});
    auto& model = found->second;
    if (operation == "download") {
        model.status = "downloading";
        model.progress = 0;
        auto answer = answering({{"success", true}, {"message", "started"}});
        return std::move(answer).after(std::exchange(record.nextDownloadStartDelay, runtime::Duration::zero()));
    }
    if (model.status != "downloading")
        return answering({{"success", false}, {"message", "No download in progress"}});
    model.status = "user_canceled";
    ++model.cancels;
    return answering({{"success", true}, {"message", "cancelled"}});
}

void serveModels(SimulatedClient& client, const std::shared_ptr<Record>& record)
{
    for (const auto& id : modelIds()) {
        const auto dash = id.find('-');
        record->models[id] = {id.substr(0, dash), id.substr(dash + 1), id == "llm-small" || id == "whisper-tiny"};
    }
    client.backend->seedSettings("/settings/models", R"({"selected_model":"llm-small","local_vision_fallback_enabled":false,)"
                                                     R"("local_vision_model_id":"Qwen-qwen3vl-8b-instruct-q4km",)"
                                                     R"("reasoning_fallback_enabled":true,"reasoning_fallback_model_id":""})");
    client.scriptUsual("GET", "/models/available",
                       ScriptedAnswer::json(200, R"({"llm":{"variants":{)"
                                                 R"("small":{"name":"Qwen Small","size":"800MB","capabilities":["reasoning"],"valid":true,"path":"/m/s.gguf"},)"
                                                 R"("medium":{"name":"Qwen Medium","size":"4GB","capabilities":["reasoning"]},)"
                                                 R"("large":{"name":"Mistral Large","size":"12GB","capabilities":["reasoning","vision"]}}},)"
                                                 R"("whisper":{"variants":{)"
                                                 R"("tiny":{"name":"Whisper Tiny","size":"75MB","capabilities":["transcription"],"valid":true,"path":"/m/t.bin"},)"
                                                 R"("base":{"name":"Whisper Base","size":"150MB","capabilities":["transcription"]}}}})"));
    client.scriptUsual("GET", "/models/system-info",
                       ScriptedAnswer::json(200, R"({"totalRamGB":16,"isAppleSilicon":true,"gpuAvailable":true,"platform":"Darwin","machine":"arm64"})"));
    auto& backend = *client.backend;
    backend.handle("GET", "/models/predefined/{type}/{variant}/{what}", [record](const RecordedRequest& request) {
        const auto id = request.parameters.at("type") + "-" + request.parameters.at("variant");
        const auto& what = request.parameters.at("what");
        std::lock_guard lock(record->mutex);
        const auto found = record->models.find(id);
        if (found == record->models.end())
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        if (what == "status")
            return answering({{"is_downloaded", found->second.installed}});
        if (what == "size")
            return answering({{"size", 1'000'000}});
        return ScriptedAnswer::text(200, "data: {\"log\":\"fetching shard 1\"}\n\ndata: {\"log\":\"verifying\"}\n\n");
    });
    backend.handle("GET", "/models/predefined/{type}/{variant}/download/progress", [record](const RecordedRequest& request) {
        return progressAnswer(*record, request.parameters.at("type") + "-" + request.parameters.at("variant"));
    });
    backend.handle("DELETE", "/models/predefined/{type}/{variant}", [record](const RecordedRequest& request) {
        std::lock_guard lock(record->mutex);
        const auto found = record->models.find(request.parameters.at("type") + "-" + request.parameters.at("variant"));
        if (found != record->models.end())
            found->second = {found->second.type, found->second.variant};
        return answering({{"success", true}, {"message", "Deleted"}});
    });
    backend.handle("GET", "/models/download/{list}", [record](const RecordedRequest&) {
        std::lock_guard lock(record->mutex);
        ++record->listings;
        return answering(activeDownloads(*record));
    });
    // "/models/custom" is a custom model's creation.
    backend.handle("POST", "/models/{operation}", [record, &backend](const RecordedRequest& request) {
        const auto& operation = request.parameters.at("operation");
        if (operation == "download" || operation == "cancel")
            return modelOperation(*record, operation, request);
        if (operation != "custom")
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        const auto body = objectOf(request.body).value_or(boost::json::object());
        auto held = objectOf(backend.settings("/models/custom").value_or("{}")).value_or(boost::json::object());
        const auto* config = body.if_contains("config");
        auto entry = config && config->is_object() ? config->as_object() : body;
        // The key goes to the model's own store, never into its listed configuration.
        entry.erase("api_key");
        const auto id = fmt::format("custom-{}", held["models"].is_object() ? held["models"].as_object().size() : 0);
        if (!held["models"].is_object())
            held["models"] = boost::json::object();
        held["models"].as_object()[id] = entry;
        held["count"] = held["models"].as_object().size();
        backend.seedSettings("/models/custom", boost::json::serialize(held));
        return answering({{"model_id", id}, {"config", entry}});
    });
    backend.handle("POST", "/models/custom/{action}", [](const RecordedRequest& request) {
        const auto& action = request.parameters.at("action");
        if (action == "connection-test")
            return answering({{"success", true}, {"message", "Connected"}});
        if (action == "probe-hf-repo")
            return answering({{"repo_id", "org/model-GGUF"},
                              {"gguf_files", boost::json::array{{{"name", "model.Q4_K_M.gguf"}, {"size_bytes", 4'000'000}, {"size_human", "4 MB"}}}},
                              {"safetensor_files", boost::json::array{}},
                              {"model_metadata", {{"context_window", 8192}, {"model_type", "llama"}, {"architecture", "LlamaForCausalLM"}}}});
        if (action == "gguf-metadata")
            return answering({{"success", true}, {"filename", "model.Q4_K_M.gguf"}, {"context_window", 8192},
                              {"architecture", "llama"}, {"model_name", "Model"}});
        return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
    });
    backend.handle("GET", "/models/custom/{action}", [](const RecordedRequest&) {
        return answering({{"success", true}, {"context_window", 4096}, {"architecture", "llama"}, {"model_name", "Local"}});
    });
    backend.handle("DELETE", "/models/custom/{id}", [&backend](const RecordedRequest& request) {
        auto held = objectOf(backend.settings("/models/custom").value_or("{}")).value_or(boost::json::object());
        if (auto* models = held["models"].if_object())
            models->erase(request.parameters.at("id"));
        backend.seedSettings("/models/custom", boost::json::serialize(held));
        return answering({{"success", true}, {"message", "Deleted"}});
    });
    testing::serveCustomModels(backend);
}

// The cloud reasoning providers, their keys only as "has_key" in what a read gives back.
void serveKeys(SimulatedClient& client, const std::shared_ptr<Record>& record)
{
    record->hasKey = {{"anthropic", false}, {"gemini", false}, {"openai", true}};
    auto& backend = *client.backend;
    backend.handle("GET", "/{area}/api_models", [record](const RecordedRequest&) {
        std::lock_guard lock(record->mutex);
        boost::json::object providers;
        for (const auto& [provider, held] : record->hasKey)
            providers[provider] = {{"enabled", held}, {"has_key", held}, {"using_own_api_key", held}, {"models", boost::json::object()}};
        auto answer = answering({{"status", "success"},
                                 {"settings", {{"use_api_models", true}, {"api_extended_thinking", false},
                                               {"current_models", {{"reasoning", ""}, {"vision", ""}, {"language", ""}}}}},
                                 {"api_models", std::move(providers)}});
        // A late read answers with what the backend held when it was asked.
        return std::move(answer).after(std::exchange(record->nextKeysReadDelay, runtime::Duration::zero()));
    });
    const auto keyName = [](std::string name) { return name == "google" ? std::string("gemini") : name; };
    backend.handle("POST", "/settings/api_models/{keys}", [record, keyName](const RecordedRequest& request) {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        if (request.parameters.at("keys") != "api_keys")
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        std::lock_guard lock(record->mutex);
        record->hasKey[keyName(textOf(body, "provider"))] = true;
        return answering({{"status", "success"}});
    });
    backend.handle("POST", "/settings/api_models/api_keys/{test}", [](const RecordedRequest& request) {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        return answering({{"provider", textOf(body, "provider")}, {"valid", true}, {"details", {{"api_validated", true}}}});
    });
    backend.handle("DELETE", "/settings/api_models/api_keys/{name}", [record, keyName](const RecordedRequest& request) {
        std::lock_guard lock(record->mutex);
        record->hasKey[keyName(request.parameters.at("name"))] = false;
        return answering({{"status", "success"}});
    });
    backend.handle("PUT", "/settings/api_models/api_providers/{provider}", [](const RecordedRequest&) {
        return answering({{"status", "success"}});
    });
}

boost::json::object connectionRow(const std::string& id, const std::string& name, bool local)
{
    boost::json::object row{{"id", id},          {"friendly_name", name}, {"server_url", "https://" + id + ".example/mcp"},
                            {"enabled", true},   {"registered_at", "2026-01-05T10:00:00Z"},
                            {"auth_kind", "manual_token"}, {"tools", boost::json::array{}}};
    if (local)
        row["local_server"] = {{"command_summary", "node server.js"}, {"secret_env", boost::json::array{"API_KEY"}}};
    return row;
}

boost::json::object connectionList(const Record& record)
{
    boost::json::array rows;
    for (const auto& [id, row] : record.connections)
        rows.push_back(row);
    return {{"connections", std::move(rows)}};
}

ScriptedAnswer connectionPost(Record& record, const std::string& what, const RecordedRequest& request)
{
    std::lock_guard lock(record.mutex);
    if (what == "manual_token") {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        const auto id = fmt::format("sim-conn-{}", ++record.connectionsMade);
        auto row = connectionRow(id, textOf(body, "friendly_name"), false);
        record.connections[id] = row;
        return answering(row);
    }
    if (what == "start_oauth")
        return answering({{"state", "sim-state"}, {"authorization_url", "https://auth.example.com/authorize?state=sim-state"}});
    return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
}

boost::json::object profileRow(const std::string& id, const std::string& name)
{
    return {{"id", id}, {"display_name", name}, {"status", "disabled"}, {"capability_state", "unknown"},
            {"routing_hints", boost::json::array{"code"}}, {"revision", 1}, {"has_observed_capabilities", false},
            {"active_workspace_grants", boost::json::array{}}, {"is_structurally_valid", true},
            {"created_at", "2026-01-05T10:00:00Z"}, {"updated_at", "2026-01-05T10:00:00Z"}};
}

boost::json::object profileConfiguration(boost::json::object row)
{
    row["launch_argv"] = boost::json::array{"/usr/local/bin/agent", "--stdio"};
    row["environment_allowlist"] = boost::json::array{"HOME"};
    return row;
}

// A profile's change: its fields from the body, its next revision, answered with its configuration.
ScriptedAnswer profileChange(Record& record, const RecordedRequest& request, const std::string& id, const std::string& what)
{
    std::lock_guard lock(record.mutex);
    if (id.empty()) {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        const auto made = fmt::format("sim-profile-{}", ++record.profilesMade);
        record.profiles[made] = profileRow(made, textOf(body, "display_name"));
        return answering(profileConfiguration(record.profiles[made]));
    }
    const auto found = record.profiles.find(id);
    if (found == record.profiles.end())
        return ScriptedAnswer::json(404, R"({"detail":"Profile not found"})");
    auto& row = found->second;
    if (request.method == "GET")
        return answering(profileConfiguration(row));
    if (request.method == "DELETE") {
        record.profiles.erase(found);
        return answering({{"status", "success"}});
    }
    if (what == "enable" || what == "disable")
        row["status"] = what == "enable" ? "enabled" : "disabled";
    else if (const auto body = objectOf(request.body); body && body->contains("display_name"))
        row["display_name"] = body->at("display_name");
    row["revision"] = row.at("revision").to_number<std::int64_t>() + 1;
    return answering(profileConfiguration(row));
}

void serveProviderProfiles(SimulatedClient& client, const std::shared_ptr<Record>& record)
{
    record->profiles["sim-agent"] = profileRow("sim-agent", "Agent");
    auto& backend = *client.backend;
    backend.handle("", "/{root}/provider-profiles", [record](const RecordedRequest& request) {
        if (request.method == "POST")
            return profileChange(*record, request, "", "");
        std::lock_guard lock(record->mutex);
        boost::json::array rows;
        for (const auto& [id, row] : record->profiles)
            rows.push_back(row);
        return answering({{"profiles", std::move(rows)}});
    });
    backend.handle("", "/settings/provider-profiles/{id}", [record](const RecordedRequest& request) {
        return profileChange(*record, request, request.parameters.at("id"), "");
    });
    backend.handle("POST", "/settings/provider-profiles/{id}/{what}", [record](const RecordedRequest& request) {
        return profileChange(*record, request, request.parameters.at("id"), request.parameters.at("what"));
    });
}

void serveConnections(SimulatedClient& client, const std::shared_ptr<Record>& record)
{
    record->connections["sim-files"] = connectionRow("sim-files", "Files", false);
    record->connections["sim-local"] = connectionRow("sim-local", "Local tools", true);
    client.scriptUsual("GET", "/settings/connections/starter_servers", ScriptedAnswer::json(200, R"({"starter_servers":[]})"));
    client.scriptUsual("GET", "/settings/connections/call_log", ScriptedAnswer::json(200, R"({"entries":[]})"));
    client.scriptUsual("GET", "/settings/connections/gmail_transport",
                       ScriptedAnswer::json(200, R"({"saved":"direct","effective":"direct","pinned_by_environment":false})"));
    auto& backend = *client.backend;
    backend.handle("GET", "/{root}/connections", [record](const RecordedRequest&) {
        std::lock_guard lock(record->mutex);
        return answering(connectionList(*record));
    });
    backend.handle("POST", "/settings/connections/{what}", [record](const RecordedRequest& request) {
        return connectionPost(*record, request.parameters.at("what"), request);
    });
    backend.handle("PUT", "/settings/connections/{what}", [](const RecordedRequest& request) {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        return answering({{"saved", textOf(body, "transport")}, {"effective", textOf(body, "transport")}, {"pinned_by_environment", false}});
    });
    backend.handle("POST", "/settings/connections/{id}/icon/clear", [record](const RecordedRequest& request) {
        std::lock_guard lock(record->mutex);
        const auto found = record->connections.find(request.parameters.at("id"));
        if (found == record->connections.end())
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        found->second.erase("custom_icon_data_url");
        return answering(found->second);
    });
    backend.handle("DELETE", "/settings/connections/{id}", [record](const RecordedRequest& request) {
        std::lock_guard lock(record->mutex);
        record->connections.erase(request.parameters.at("id"));
        return answering({{"status", "success"}});
    });
    backend.handle("", "/settings/connections/{id}/{what}", [record](const RecordedRequest& request) {
        const auto& id = request.parameters.at("id");
        const auto& what = request.parameters.at("what");
        std::lock_guard lock(record->mutex);
        if (id == "github" && what == "start_device_flow")
            return answering({{"device_code", "sim-device"}, {"user_code", "AB-12"}, {"verification_uri", "https://github.example/device"},
                              {"expires_in", 900}, {"interval", 5}, {"requested_scopes", boost::json::array{"repo"}}});
        if (id == "github" && what == "poll_device_flow") {
            ++record->settingsPolls;
            return answering({{"status", "pending"}});
        }
        if (id == "slack" && what == "start_oauth")
            return answering({{"state", "sim-slack"}, {"authorization_url", "https://slack.example.com/oauth/v2/authorize?state=sim-slack"},
                              {"requested_scopes", boost::json::array{"chat:write"}}});
        if (id == "slack" && what == "complete_oauth" && !record->connections.empty())
            return answering({{"status", "connected"}, {"connection", record->connections.begin()->second}});
        const auto found = record->connections.find(id);
        if (found == record->connections.end())
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        auto& row = found->second;
        if (what == "tools")
            row["tools"] = boost::json::array{{{"name", "search"}, {"description", "Searches"}, {"is_read_only_hint", true}, {"policy", "ask"}}};
        if (what == "status")
            row["last_connection_status"] = "ok";
        const auto body = objectOf(request.body).value_or(boost::json::object());
        if (what == "metadata" && body.contains("friendly_name"))
            row["friendly_name"] = body.at("friendly_name");
        if (what == "icon")
            row["custom_icon_data_url"] = "data:image/png;base64,iVBORw0KGgo=";
        return answering(row);
    });
}

boost::json::object tokens()
{
    const auto& secrets = SimulatedClient::plantedSecrets();
    return {{"access_token", secrets[3]}, {"refresh_token", secrets[2]}, {"token_type", "bearer"}, {"expires_in", 3600}};
}

// The account service, on the stand-in: one account, "ana@example.com", whose password is "correct horse".
void serveAccount(SimulatedClient& client, const std::shared_ptr<Record>& record)
{
    client.platform->userDefaults->standard()->set(std::string(AuthClient::baseURLDefaultsKey), boost::json::value(client.backend->url()));
    auto& backend = *client.backend;
    backend.handle("POST", "/auth/{way}/email", [](const RecordedRequest& request) {
        const auto body = objectOf(request.body).value_or(boost::json::object());
        if (request.parameters.at("way") == "register")
            return textOf(body, "email") == "ana@example.com" ? answering({{"error", "Email already registered"}}) : answering(tokens());
        return textOf(body, "password") == "correct horse" ? answering(tokens()) : answering({{"error", "Invalid email or password"}});
    });
    backend.handle("", "/auth/{what}", [record](const RecordedRequest& request) {
        const auto& what = request.parameters.at("what");
        std::lock_guard lock(record->mutex);
        if (what == "me") {
            if (record->accessExpired || request.headers.get("Authorization") != "Bearer " + SimulatedClient::plantedSecrets()[3])
                return ScriptedAnswer::json(401, R"({"error":"Unauthorized"})");
            return answering({{"id", "user-1"}, {"email", "ana@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}});
        }
        if (what == "refresh") {
            if (record->refreshRefused)
                return ScriptedAnswer::json(401, R"({"error":"Refresh token expired"})");
            record->accessExpired = false;
            return answering(tokens());
        }
        return answering({{"success", true}});
    });
    backend.handle("GET", "/auth/google/{start}", [](const RecordedRequest&) {
        return answering({{"authorization_url", "https://accounts.example.com/o/oauth2/auth?state=sim"}});
    });
    backend.handle("DELETE", "/account", [](const RecordedRequest&) { return answering({{"success", true}, {"message", "Deleted"}}); });
    backend.handle("GET", "/usage/{period}", [](const RecordedRequest&) {
        return answering({{"period_start", "2026-01-01T00:00:00Z"}, {"period_end", "2026-02-01T00:00:00Z"}, {"total_cost_usd", 1.25},
                          {"total_input_tokens", 1200}, {"total_output_tokens", 300}, {"events_count", 4},
                          {"usage_by_model", {{"claude", {{"input_tokens", 1200}, {"output_tokens", 300}, {"cost_usd", 1.25}}}}}});
    });
}

void seed(SimulatedClient& client)
{
    // The vault is read once per process: this run's keychain is a new one.
    CredentialVault::shared().cached.reset();
    auto record = std::make_shared<Record>();
    client.changes.connectionsAndModels = record;
    serveModels(client, record);
    serveKeys(client, record);
    serveConnections(client, record);
    serveProviderProfiles(client, record);
    serveAccount(client, record);
    testing::serveProfile(*client.backend);
    client.backend->handle("DELETE", "/user/{what}", [&backend = *client.backend](const RecordedRequest&) {
        backend.seedSettings("/user/profile", R"({"id":"default"})");
        return answering({{"status", "success"}});
    });
}

// --- Acting on the panes -------------------------------------------------------------------------

std::shared_ptr<platform::headless::HeadlessWebView> settingsPage(SimulatedClient& client)
{
    return pageOf(client, "SettingsWebAssets", "Settings");
}

void post(platform::headless::HeadlessWebView& page, const char* bridge, boost::json::object body)
{
    page.postScriptMessage(bridge, std::move(body), *page.url(), true);
}

void ready(platform::headless::HeadlessWebView& page, const char* bridge)
{
    post(page, bridge, {{"type", "reactReady"}, {"protocolVersion", 1}});
}

std::string requestIdFor(const char* what, std::uint32_t argument) { return fmt::format("sim-{}-{}", what, argument % 100'000); }

// A sheet the pane runs is answered: its first button, or its last.
std::string answerSheet(SimulatedClient& client, bool confirm)
{
    for (const auto* factory : {client.platform->alerts.get(), client.alerts.get()})
        if (const auto alert = factory->runningAlert()) {
            // Another area's alert may be the one running: its last button, whatever its title.
            if (confirm || alert->buttons().empty())
                alert->pressReturn();
            else
                alert->pressButton(alert->buttons().back().title);
            return confirm ? ", confirmed" : ", declined";
        }
    return ", no sheet";
}

bool settingsWindowOpen(SimulatedClient& client)
{
    for (const auto& window : client.platform->windows->windows())
        if (!window->isClosed())
            for (const auto& view : window->webViews())
                if (SimulatedClient::pageName(*view).starts_with("SettingsWebAssets"))
                    return true;
    return false;
}

std::size_t settingsPolls(const Record& record)
{
    std::lock_guard lock(record.mutex);
    return record.settingsPolls;
}

std::size_t listingsGiven(const Record& record)
{
    std::lock_guard lock(record.mutex);
    return record.listings;
}

// The person closes the settings window with its button.
std::string closeSettingsWindow(SimulatedClient& client, const platform::WebView& page)
{
    for (const auto& window : client.platform->windows->windows())
        for (const auto& view : window->webViews())
            if (view.get() == &page && !window->isClosed()) {
                window->performClose();
                auto& record = recordOf(client);
                if (!settingsWindowOpen(client))
                    record.settingsClosed = Record::Closed{client.env.clock().now(), settingsPolls(record)};
                return ", then the settings window closes";
            }
    return "";
}

std::string modelsPaneWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    ready(*page, modelsBridge);
    client.advance(500ms);
    const auto& model = pickOf(modelIds(), argument >> 4);
    const auto download = [&] {
        record.downloadsCancelled.erase(model);
        post(*page, modelsBridge, {{"type", "requestDownloadModel"}, {"requestId", requestIdFor("download", argument)}, {"modelId", model}});
    };
    const auto running = std::chrono::milliseconds(500 + (argument >> 8) % 6'000);
    switch (argument % 6) {
    case 0:
    case 1: {
        download();
        client.advance(running);
        const auto requestId = requestIdFor("cancel", argument);
        post(*page, modelsBridge, {{"type", "requestCancelDownload"}, {"requestId", requestId}, {"modelId", model}});
        record.downloadsCancelled[model] = {requestId, page, listingsGiven(record)};
        client.advance(1s);
        return fmt::format("the models pane downloads {} and cancels it {} ms later", model, running.count());
    }
    case 2:
        download();
        client.advance(running);
        return fmt::format("the models pane downloads {} for {} ms", model, running.count());
    case 3: {
        const auto late = std::chrono::milliseconds(2'000 + (argument >> 8) % 6'000);
        {
            std::lock_guard lock(record.mutex);
            record.nextDownloadStartDelay = late;
        }
        download();
        client.advance(300ms);
        const auto closed = closeSettingsWindow(client, *page);
        client.advance(late + 5s);
        return fmt::format("the models pane downloads {}, its start answered after {} ms{}", model, late.count(), closed);
    }
    case 4: {
        post(*page, modelsBridge, {{"type", "requestDeleteModel"}, {"requestId", requestIdFor("delete", argument)}, {"modelId", model}});
        client.advance(100ms);
        const auto answered = answerSheet(client, (argument >> 8) % 3 != 0);
        client.advance(1s);
        return fmt::format("the models pane deletes {}{}", model, answered);
    }
    default:
        post(*page, modelsBridge, {{"type", "requestUpdateVisionFallback"}, {"requestId", requestIdFor("vision", argument)},
                                   {"enabled", (argument >> 8) % 2 == 0}});
        post(*page, modelsBridge, {{"type", "requestUpdateReasoningFallback"}, {"requestId", requestIdFor("reasoning", argument)},
                                   {"enabled", (argument >> 9) % 2 == 0}, {"modelId", model}});
        client.advance(1s);
        return "the models pane switches its fallbacks";
    }
}

// The download panel the running downloads show: its page cancels one or asks again for one.
std::string downloadPanelWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto& model = pickOf(modelIds(), argument >> 4);
    {
        std::lock_guard lock(record.mutex);
        auto& held = record.models.at(model);
        if (held.status != "downloading" && !held.installed) {
            // Started elsewhere (another window, the setup assistant).
            held.status = "downloading";
            held.progress = 0;
        }
    }
    record.downloadsCancelled.erase(model);
    client.downloads->wake();
    client.advance(500ms);
    std::shared_ptr<platform::headless::HeadlessWebView> panel;
    for (auto& page : reachablePages(client))
        if (SimulatedClient::pageName(*page).starts_with("ModelDownloadMiniPanelAssets"))
            panel = page;
    if (!panel)
        return "no download panel shows";
    postFromPage(*panel, {{"type", "rendererReady"}, {"protocolVersion", 1}});
    const bool cancels = argument % 3 != 0;
    if (cancels) {
        std::lock_guard lock(record.mutex);
        record.downloadsCancelled[model] = {{}, {}, record.listings, record.models.at(model).cancels};
    }
    postFromPage(*panel, {{"type", cancels ? "cancelModel" : "retryModel"}, {"modelId", model}, {"protocolVersion", 1}});
    client.advance(std::chrono::milliseconds(500 + (argument >> 8) % 3'000));
    return fmt::format("the download panel {} {}", cancels ? "cancels" : "retries", model);
}

// The backend hands the client a key to keep, or takes one back, over its socket; true once the
// client said it did.
bool backendStoresKey(SimulatedClient& client, const std::string& name, const std::optional<std::string>& value,
                      std::uint32_t argument)
{
    const auto correlation = fmt::format("sim-key-{}", argument % 100'000);
    boost::json::object frame{{"type", value ? "provider_key_store" : "provider_key_delete"}, {"correlation_id", correlation}, {"name", name}};
    if (value)
        frame["value"] = *value;
    client.backend->sendToSockets({false, boost::json::serialize(frame)});
    client.advance(200ms);
    for (const auto& socket : client.backend->sockets())
        for (const auto& sent : socket.frames)
            if (sent.data.find(correlation) != std::string::npos && sent.data.find("\"ok\":true") != std::string::npos)
                return true;
    return false;
}

std::string keysPaneWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    static const std::vector<std::string> providers{"anthropic", "gemini", "openai"};
    const auto& provider = pickOf(providers, argument >> 4);
    const auto vaultName = fmt::format("{}_API_KEY", provider == "gemini" ? "GOOGLE" : provider == "openai" ? "SIM_OPENAI" : "ANTHROPIC");
    const bool lateLoad = (argument >> 8) % 3 == 0;
    const auto late = std::chrono::milliseconds(1'000 + (argument >> 10) % 5'000);
    if (lateLoad) {
        std::lock_guard lock(record.mutex);
        record.nextKeysReadDelay = late;
    }
    ready(*page, keysBridge);
    client.advance(lateLoad ? 50ms : 300ms);
    std::string did;
    const auto save = [&] {
        const auto& key = typedSecret(0);
        post(*page, keysBridge, {{"type", "requestSaveApiKey"}, {"requestId", requestIdFor("save-key", argument)}, {"providerId", provider},
                                 {"key", (argument >> 14) % 2 ? key + "\n" : key}});
        record.keysRemoved.erase(provider);
        client.advance(500ms);
        if (backendStoresKey(client, vaultName, key, argument))
            record.vaultKeysRemoved.erase(vaultName);
        did += "saves";
    };
    const auto remove = [&] {
        const auto requestId = requestIdFor("remove-key", argument);
        post(*page, keysBridge, {{"type", "requestRemoveApiKey"}, {"requestId", requestId}, {"providerId", provider}});
        record.keysRemoved[provider] = {requestId, page};
        client.advance(500ms);
        if (backendStoresKey(client, vaultName, std::nullopt, argument + 1))
            record.vaultKeysRemoved.insert(vaultName);
        did += did.empty() ? "removes" : " and removes";
    };
    switch ((argument >> 4) % 4) {
    case 0:
        save();
        break;
    case 1:
    case 2:
        remove();
        break;
    default:
        save();
        remove();
        break;
    }
    client.advance(late + 500ms);
    return fmt::format("the keys pane {} the {} key{}", did, provider, lateLoad ? fmt::format(", its load answered after {} ms", late.count()) : "");
}

std::string customModelsWork(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    ready(*page, customModelsBridge);
    client.advance(300ms);
    static const std::vector<std::string> ids{"alpha", "beta", "gguf", "custom-3"};
    const auto& id = pickOf(ids, argument >> 4);
    const auto requestId = requestIdFor("custom", argument);
    boost::json::object body{{"requestId", requestId}, {"modelId", id}};
    std::string did;
    switch (argument % 8) {
    case 0:
        body = {{"type", "requestCreateModel"}, {"requestId", requestId}, {"displayName", "Mine"}, {"handler", "openai_compatible"},
                {"baseUrl", "https://llm.example/v1"}, {"apiKey", typedSecret(2)}, {"modelName", "mine"}, {"contextWindow", 8192},
                {"maxOutputTokens", 1024}, {"requiresAuth", true}, {"features", boost::json::array{"tools"}}};
        did = "creates a model with its key";
        break;
    case 1:
        body = {{"type", "requestTestConnection"}, {"requestId", requestId}, {"baseUrl", "https://llm.example/v1"},
                {"apiKey", typedSecret(2)}, {"modelName", "mine"}, {"handler", "openai_compatible"}};
        did = "tests a connection with a key";
        break;
    case 2:
        body = testing::customModelUpdate(id.c_str(), "Renamed");
        body["requestId"] = requestId;
        did = "renames " + id;
        break;
    case 3:
        body["type"] = "requestDeleteModel";
        body["deleteFiles"] = (argument >> 8) % 2 == 0;
        body["clearHFCache"] = false;
        did = "deletes " + id;
        break;
    case 4:
        body["type"] = "requestDownloadModel";
        body["filename"] = "model.Q4_K_M.gguf";
        did = "downloads " + id;
        break;
    case 5:
        body = {{"type", "requestProbeHFRepo"}, {"requestId", requestId}, {"url", "https://huggingface.co/org/model-GGUF"}};
        did = "probes a repository";
        break;
    case 6:
        body = {{"type", "requestFetchGGUFMetadata"}, {"requestId", requestId}, {"repoId", "org/model-GGUF"}, {"filename", "model.Q4_K_M.gguf"}};
        did = "reads a file's metadata";
        break;
    default:
        body = {{"type", "requestFetchLocalGGUFMetadata"}, {"requestId", requestId}, {"filePath", (client.home.path() / "Desktop/note.txt").string()}};
        did = "reads a local file's metadata";
        break;
    }
    post(*page, customModelsBridge, std::move(body));
    client.advance(1500ms);
    return "the custom-models pane " + did;
}

std::string accountPaneWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    ready(*page, accountBridge);
    client.advance(300ms);
    const auto requestId = requestIdFor("account", argument);
    std::string did;
    switch (argument % 8) {
    case 0:
    case 1:
        post(*page, accountBridge, {{"type", "requestLogin"}, {"requestId", requestId}, {"email", "ana@example.com"},
                                    {"password", argument % 2 ? "correct horse" : "wrong horse"}});
        did = argument % 2 ? "signs in" : "signs in with a wrong password";
        record.signedOut.reset();
        break;
    case 2:
        post(*page, accountBridge, {{"type", "requestSignup"}, {"requestId", requestId},
                                    {"email", (argument >> 8) % 2 ? "bo@example.com" : "ana@example.com"},
                                    {"password", "correct horse"}, {"confirmPassword", (argument >> 9) % 4 ? "correct horse" : "other"}});
        did = "signs up";
        record.signedOut.reset();
        break;
    case 3: {
        post(*page, accountBridge, {{"type", "requestGoogleSignIn"}, {"requestId", requestId}});
        record.signedOut.reset();
        client.advance(500ms);
        did = "signs in with Google";
        if ((argument >> 8) % 3) {
            const auto& secrets = SimulatedClient::plantedSecrets();
            client.delegate->applicationOpenURLs({"nuvlo://auth/callback?access_token=" + secrets[3] + "&refresh_token=" + secrets[2]});
            did += ", the browser calling back";
        }
        break;
    }
    case 4:
    case 5:
        post(*page, accountBridge, {{"type", "requestSignOut"}, {"requestId", requestId}});
        record.signedOut = Record::Asked{requestId, page};
        did = "signs out";
        break;
    case 6:
        if ((argument >> 8) % 2) {
            // The next launch restores what the keychain keeps, the access token having lapsed meanwhile.
            {
                std::lock_guard lock(record.mutex);
                record.accessExpired = true;
                record.refreshRefused = (argument >> 9) % 3 == 0;
            }
            boost::asio::co_spawn(client.env.runtime().mainExecutor(), client.auth->restoreSession(), boost::asio::detached);
            client.advance(1s);
            {
                std::lock_guard lock(record.mutex);
                record.accessExpired = record.refreshRefused = false;
            }
            did = "restores the stored session";
            break;
        }
        post(*page, accountBridge, {{"type", "requestDeleteAccount"}, {"requestId", requestId}});
        client.advance(100ms);
        did = "deletes the account" + answerSheet(client, (argument >> 8) % 2 == 0);
        break;
    default: {
        static const std::vector<std::string> preferences{"own", "nuvlo", "nuvlo_cloud", "mixed"};
        post(*page, accountBridge, {{"type", "requestSetApiKeyPreference"}, {"requestId", requestId},
                                    {"preference", pickOf(preferences, argument >> 8)}});
        did = "chooses a key preference";
        break;
    }
    }
    client.advance(1s);
    return "the account pane " + did;
}

std::string connectionsPaneWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    ready(*page, connectionsBridge);
    client.advance(500ms);
    std::vector<std::string> ids;
    {
        std::lock_guard lock(record.mutex);
        for (const auto& [id, row] : record.connections)
            ids.push_back(id);
    }
    const auto connection = ids.empty() ? std::string("sim-files") : pickOf(ids, argument >> 4);
    const auto requestId = requestIdFor("connection", argument);
    const auto ask = [&](boost::json::object body) {
        body["requestId"] = requestId;
        post(*page, connectionsBridge, std::move(body));
    };
    std::string did;
    switch (argument % 11) {
    case 0:
    case 1:
        ask({{"type", "requestRegisterManualToken"}, {"serverUrl", "https://tools.example/mcp"}, {"friendlyName", "Tools"},
             {"bearerToken", (argument >> 8) % 2 ? "Bearer " + typedSecret(1) + "\n" : typedSecret(1)}});
        did = "adds a connection with a pasted token";
        break;
    case 2: {
        ask({{"type", "requestDeleteConnection"}, {"connectionId", connection}});
        client.advance(100ms);
        const bool confirm = (argument >> 8) % 3 != 0;
        did = "removes " + connection + answerSheet(client, confirm);
        if (confirm)
            record.connectionsRemoved[connection] = {requestId, page};
        break;
    }
    case 3:
        ask({{"type", "requestStartOAuth"}, {"serverUrl", "https://oauth.example/mcp"}, {"friendlyName", "Calendar"}});
        client.advance(500ms);
        client.delegate->applicationOpenURLs({"nuvlo://mcp/connection_complete?connection_id=sim-files&status=success"});
        did = "signs a connection in through the browser";
        break;
    case 4: {
        ask({{"type", "requestStartGitHubDeviceFlow"}, {"serverUrl", "https://github.example/mcp"}, {"friendlyName", "GitHub"}});
        client.advance(std::chrono::milliseconds(500 + (argument >> 8) % 8'000));
        did = "starts a device sign-in";
        if ((argument >> 12) % 2)
            did += closeSettingsWindow(client, *page);
        else {
            post(*page, connectionsBridge, {{"type", "requestCancelGitHubDeviceFlow"}, {"requestId", requestId}});
            did += ", then cancels it";
        }
        // Past a few of its polls' intervals.
        client.advance(20s);
        break;
    }
    case 5:
        ask({{"type", (argument >> 8) % 2 ? "requestRefreshTools" : "requestCheckConnectionStatus"}, {"connectionId", connection}});
        did = "refreshes " + connection;
        break;
    case 6:
        ask({{"type", "requestReplaceConnectionToken"}, {"connectionId", connection}, {"bearerToken", typedSecret(1)}});
        did = "replaces the token of " + connection;
        break;
    case 7: {
        static const std::vector<std::string> intents{"requestPrepareLocalServer", "requestCancelPrepareLocalServer",
                                                      "requestRefreshLocalServerStatus", "requestStartCompanion", "requestStopCompanion"};
        const auto& intent = pickOf(intents, argument >> 8);
        ask({{"type", intent}, {"connectionId", "sim-local"}});
        did = "asks " + intent;
        break;
    }
    case 8:
        ask({{"type", "requestInstallLocalServerRequirement"}, {"connectionId", "sim-local"}, {"name", "node"}, {"command", "brew install node"}});
        did = "installs a local server's requirement";
        break;
    case 9:
        ask({{"type", "requestSaveLocalServerSecrets"}, {"connectionId", "sim-local"}, {"secretValues", {{"API_KEY", typedSecret(1)}}}});
        did = "saves a local server's secret";
        break;
    default: {
        // A server run on this machine, now and then with a helper beside it, or missing its secret's value.
        boost::json::object registration{{"friendlyName", "Local files"}, {"command", "node"}, {"args", boost::json::array{"server.js"}},
                                          {"env", {{"MODE", "stdio"}}}, {"secretEnv", boost::json::array{"API_KEY"}},
                                          {"description", "Files on this machine"}, {"cwd", "/tmp"}};
        if ((argument >> 8) % 2)
            registration["companion"] = {{"command", "helper"}, {"args", boost::json::array{}}, {"env", boost::json::object{}},
                                         {"secretEnv", boost::json::array{}}, {"startWithNuvlo", true}, {"fixedPort", 8765}};
        ask({{"type", "requestRegisterLocalServer"}, {"registration", std::move(registration)},
             {"secretValues", (argument >> 9) % 3 ? boost::json::object{{"API_KEY", typedSecret(1)}} : boost::json::object{}}});
        did = "registers a local server";
        break;
    }
    }
    client.advance(1s);
    return "the connections pane " + did;
}

// The connections pane's provider profiles and a row's details: names, tool policies, icons, the
// Gmail mechanism, the call log, a chat workspace's sign-in and a reconnect.
std::string connectionDetailsWork(SimulatedClient& client, std::uint32_t argument)
{
    auto& record = recordOf(client);
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    ready(*page, connectionsBridge);
    client.advance(500ms);
    std::string profile = "sim-missing";
    std::int64_t revision = 1;
    std::string connection = "sim-files";
    {
        std::lock_guard lock(record.mutex);
        if (!record.profiles.empty()) {
            auto found = record.profiles.begin();
            std::advance(found, (argument >> 4) % record.profiles.size());
            profile = found->first;
            // Now and then the revision the page saw is an older one.
            revision = found->second.at("revision").to_number<std::int64_t>() - ((argument >> 12) % 5 == 0 ? 1 : 0);
        }
        if (!record.connections.empty()) {
            auto found = record.connections.begin();
            std::advance(found, (argument >> 6) % record.connections.size());
            connection = found->first;
        }
    }
    const auto requestId = requestIdFor("details", argument);
    const auto ask = [&](boost::json::object body) {
        body["requestId"] = requestId;
        post(*page, connectionsBridge, std::move(body));
    };
    const boost::json::object configuration{{"displayName", (argument >> 8) % 7 ? "Coding agent" : ""},
                                            {"launchArgv", boost::json::array{"/usr/local/bin/agent", "--stdio"}},
                                            {"environmentAllowlist", boost::json::array{"HOME"}},
                                            {"routingHints", boost::json::array{"code", "review"}},
                                            {"description", "Writes code"}};
    std::string did;
    switch (argument % 10) {
    case 0: {
        auto body = configuration;
        body["type"] = "requestCreateProviderProfile";
        ask(std::move(body));
        did = "creates a provider profile";
        break;
    }
    case 1: {
        auto body = configuration;
        body["type"] = "requestUpdateProviderProfile";
        body["profileId"] = profile;
        body["expectedRevision"] = revision;
        ask(std::move(body));
        did = fmt::format("updates {} at revision {}", profile, revision);
        break;
    }
    case 2:
        ask({{"type", "requestSetProviderProfileEnabled"}, {"profileId", profile}, {"expectedRevision", revision},
             {"enabled", (argument >> 9) % 2 == 0}});
        did = "switches " + profile;
        break;
    case 3:
        ask({{"type", "requestRemoveProviderProfile"}, {"profileId", profile}, {"expectedRevision", revision}});
        client.advance(100ms);
        did = "removes " + profile + answerSheet(client, (argument >> 9) % 2 == 0);
        break;
    case 4:
        ask({{"type", "requestLoadProviderProfileConfiguration"}, {"profileId", profile}});
        did = "loads the configuration of " + profile;
        break;
    case 5:
        ask({{"type", "requestUpdateConnectionMetadata"}, {"connectionId", connection},
             {"friendlyName", (argument >> 9) % 5 ? "Renamed" : " "}, {"description", "Mine"}});
        did = "renames " + connection;
        break;
    case 6:
        ask({{"type", "requestUpdatePolicy"}, {"connectionId", connection}, {"toolName", "search"},
             {"policy", (argument >> 9) % 2 ? "always_allow" : "ask"}});
        did = "sets a tool policy of " + connection;
        break;
    case 7:
        if ((argument >> 9) % 2)
            ask({{"type", "requestSetConnectionIcon"}, {"connectionId", connection}, {"source", "https://icons.example/tools.png"}});
        else
            ask({{"type", "requestClearConnectionIcon"}, {"connectionId", connection}});
        did = "changes the icon of " + connection;
        break;
    case 8: {
        static const std::vector<boost::json::object> asks{
            {{"type", "requestSetGmailTransport"}, {"transport", "mcp"}},
            {{"type", "requestRefreshCallLog"}},
            {{"type", "requestOpenExternalUrl"}, {"url", "https://docs.example.com/connections"}},
            {{"type", "requestReconnectConnection"}, {"connectionId", "sim-files"}},
        };
        ask(pickOf(asks, argument >> 9));
        did = "asks " + textOf(pickOf(asks, argument >> 9), "type");
        break;
    }
    default:
        ask({{"type", "requestStartSlackOAuth"}, {"serverUrl", "https://slack.example/mcp"}, {"friendlyName", "Chat"}});
        client.advance(500ms);
        if ((argument >> 9) % 3)
            client.delegate->applicationOpenURLs({"nuvlo://mcp/slack_oauth_callback?state=sim-slack&code=sim-code"});
        else
            post(*page, connectionsBridge, {{"type", "requestCancelPendingOAuthFlow"}, {"requestId", requestId}});
        did = "signs a chat workspace in";
        break;
    }
    client.advance(1s);
    return "the connections pane " + did;
}

// The backend asks for a tool server's token while a task runs; the task's page submits one (as
// pasted, blank, or with its header's word), or the request is given up or withdrawn first.
std::string tokenEntered(SimulatedClient& client, std::uint32_t argument)
{
    const auto requestId = fmt::format("sim-secret-{}", argument % 1000);
    const auto send = [&](boost::json::object frame) {
        frame["request_id"] = requestId;
        client.backend->sendToSockets({false, boost::json::serialize(frame)});
        client.advance(200ms);
    };
    send({{"type", "connection_secret_request"}, {"server_url", "https://tools.example/mcp"}, {"friendly_name", "Tools"},
          {"existing_names", boost::json::array{"Files"}}});
    const auto& services = AgentTaskResultPageServices::installed();
    std::string first;
    switch (argument % 4) {
    case 0:
        send({{"type", "connection_secret_cancel"}});
        first = ", withdrawn first";
        break;
    case 1:
        if (services.cancelTokenRequest)
            services.cancelTokenRequest(requestId);
        first = ", given up first";
        break;
    default:
        break;
    }
    if (!services.submitToken)
        return "no task page can submit a token";
    static const std::vector<std::string> forms{"pasted", "blank", "with its header's word", "with a line break"};
    const auto& form = pickOf(forms, argument >> 4);
    const auto token = form == "blank" ? std::string(" ") : form == "with its header's word" ? "Bearer " + typedSecret(1)
                     : form == "with a line break" ? typedSecret(1) + "\n" : typedSecret(1);
    std::weak_ptr<Record> weak = client.changes.connectionsAndModels;
    services.submitToken(requestId, "Tools", std::nullopt, token, [weak](boost::json::object result) {
        if (const auto held = weak.lock())
            held->tokenResults.push_back(boost::json::serialize(result));
    });
    client.advance(2s);
    return fmt::format("the backend asks for a token ({}){}, the task's page submits one {}", requestId, first, form);
}

std::string profileWork(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = settingsPage(client);
    if (!page)
        return "no settings window opens";
    const auto requestId = requestIdFor("profile", argument);
    switch (argument % 5) {
    case 3: {
        // The writing examples the person's style is learnt from.
        static const std::vector<boost::json::object> asks{
            {{"type", "requestAddSample"}, {"content", "Dear Bo, thanks."}, {"contextType", "email_reply"}, {"recipient", "Bo"}},
            {{"type", "requestUpdateSample"}, {"id", "sample-1"}, {"content", "Hi Bo"}, {"contextType", "email_compose"}, {"recipient", ""}},
            {{"type", "requestDeleteSample"}, {"id", "sample-1"}},
            {{"type", "requestDeleteAllSamples"}, {"filter", "document"}},
            {{"type", "analyzeStyle"}, {"filter", "email_reply"}},
            {{"type", "setContextFilter"}, {"filter", "social_media"}},
        };
        auto body = pickOf(asks, argument >> 4);
        body["requestId"] = requestId;
        ready(*page, "nuvloWritingExamplesSettingsBridge");
        client.advance(300ms);
        post(*page, "nuvloWritingExamplesSettingsBridge", body);
        client.advance(100ms);
        answerSheet(client, (argument >> 8) % 2 == 0);
        client.advance(1s);
        return "the writing-examples pane asks " + textOf(body, "type");
    }
    case 0:
    case 1:
        ready(*page, profileBridge);
        client.advance(300ms);
        post(*page, profileBridge, {{"type", "saveProfile"}, {"requestId", requestId},
                                    {"profile", {{"fullName", "Ana Lima"}, {"preferredName", "Ana"}, {"jobTitle", "Editor"},
                                                 {"formality", (argument >> 8) % 2 ? "formal" : "casual"}, {"tone", "friendly"},
                                                 {"customInstructions", "Short answers."}}}});
        client.advance(1s);
        return "the profile pane saves the profile";
    case 2:
        ready(*page, profileBridge);
        client.advance(300ms);
        post(*page, profileBridge, {{"type", "requestClearProfile"}, {"requestId", requestId}});
        client.advance(100ms);
        answerSheet(client, (argument >> 8) % 2 == 0);
        client.advance(1s);
        return "the profile pane clears the profile";
    default: {
        // The memories and skills panes open their items here.
        static const std::vector<ProfileEditorRequest> items{{ProfileEditorRequest::Mode::memoryFile, "profile.md"},
                                                             {ProfileEditorRequest::Mode::skill, "weekly-report"},
                                                             {ProfileEditorRequest::Mode::memoryProposal, "proposal-1"}};
        const auto& item = pickOf(items, argument >> 4);
        ProfileEditorLauncher::shared().open(item, {});
        client.advance(500ms);
        for (auto& editor : reachablePages(client))
            if (SimulatedClient::pageName(*editor).starts_with("ProfileMemorySkillsEditorWebAssets")) {
                static const std::vector<std::string> actions{"saved", "declined", "minimize", "close", "openSourceTask"};
                const auto& action = pickOf(actions, argument >> 8);
                postFromPage(*editor, {{"action", action}, {"didChange", true}, {"taskId", "task-1"}});
                client.advance(500ms);
                return fmt::format("the editor of {} opens, then its page says {}", item.windowKey(), action);
            }
        return "no editor opens for " + item.windowKey();
    }
    }
}

// --- The rules -----------------------------------------------------------------------------------

// The events of `bridge`'s page object the page was sent, oldest first.
std::vector<boost::json::object> paneEvents(const platform::WebView& page, std::string_view bridge)
{
    std::vector<boost::json::object> events;
    const auto* headless = dynamic_cast<const platform::headless::HeadlessWebView*>(&page);
    std::string object(bridge);
    object.resize(object.size() - std::string_view("Bridge").size());
    for (const auto& evaluation : headless ? headless->pendingEvaluations() : std::vector<platform::headless::Evaluation>()) {
        const auto* event = evaluation.arguments.if_contains("event");
        if (event && event->is_object() && evaluation.script.find("window." + object + " ") != std::string::npos)
            events.push_back(event->as_object());
    }
    return events;
}

std::string answerTo(const std::vector<boost::json::object>& events, const std::string& requestId)
{
    for (const auto& event : events)
        if (textOf(event, "type") == "intentResult" && textOf(event, "requestId") == requestId)
            return textOf(event, "status");
    return {};
}

// The last state the page was shown, by init or snapshot.
std::optional<boost::json::object> lastState(const std::vector<boost::json::object>& events)
{
    for (auto event = events.rbegin(); event != events.rend(); ++event)
        if (const auto type = textOf(*event, "type"); type == "init" || type == "snapshot")
            return *event;
    return std::nullopt;
}

// The vault's document as the keychain holds it.
boost::json::object vaultDocument(SimulatedClient& client)
{
    const auto held = client.platform->keychain->storedValue(LoginKeychainItems::namespaced(std::string(CredentialVault::defaultVaultKey)));
    return held ? objectOf(*held).value_or(boost::json::object()) : boost::json::object();
}

std::string evaluationText(const platform::headless::Evaluation& evaluation)
{
    return evaluation.script + boost::json::serialize(evaluation.arguments);
}

std::optional<std::string> savedSecretNeverShown(SimulatedClient& client)
{
    auto& record = recordOf(client);
    for (const auto& page : client.platform->webViews->webViews()) {
        auto& [weak, read] = record.scanned[page.get()];
        if (weak.lock() != page) {
            weak = page;
            read = 0;
        }
        const auto evaluations = page->pendingEvaluations();
        for (; read < evaluations.size(); ++read) {
            const auto shown = evaluationText(evaluations[read]);
            for (std::size_t which = 0; which < 3; ++which)
                if (shown.find(typedSecret(which)) != std::string::npos)
                    return fmt::format("page {} was shown a secret the person saved ({}…): {}", SimulatedClient::pageName(*page),
                                       typedSecret(which).substr(0, 6), shown.substr(0, 200));
        }
    }
    for (const auto& result : record.tokenResults)
        if (result.find(typedSecret(1)) != std::string::npos)
            return "a task's page was told the token it submitted: " + result.substr(0, 200);
    return std::nullopt;
}

std::optional<std::string> removedKeysGone(SimulatedClient& client)
{
    auto& record = recordOf(client);
    for (const auto& [provider, asked] : record.keysRemoved) {
        const auto page = asked.page.lock();
        if (!page)
            continue;
        const auto events = paneEvents(*page, keysBridge);
        if (answerTo(events, asked.requestId) != "success")
            continue;
        const auto state = lastState(events);
        const auto* providers = state ? state->if_contains("providers") : nullptr;
        for (const auto& shown : providers && providers->is_array() ? providers->as_array() : boost::json::array())
            if (shown.is_object() && textOf(shown.as_object(), "id") == provider && shown.as_object().contains("hasKey")
                && shown.at("hasKey") == true)
                return fmt::format("the person removed the {} key and was told so, but the keys pane shows it saved", provider);
    }
    const auto vault = vaultDocument(client);
    const auto* keys = vault.if_contains("providerKeys");
    for (const auto& name : record.vaultKeysRemoved)
        if (keys && keys->is_object() && keys->as_object().contains(name))
            return fmt::format("the key {} the person removed is still in the keychain", name);
    const auto* connections = vault.if_contains("connections");
    for (const auto& [id, asked] : record.connectionsRemoved) {
        const auto page = asked.page.lock();
        if (!page || answerTo(paneEvents(*page, connectionsBridge), asked.requestId) != "success")
            continue;
        if (connections && connections->is_object() && connections->as_object().contains(id))
            return fmt::format("the connection {} the person removed keeps its token in the keychain", id);
    }
    return std::nullopt;
}

std::optional<std::string> cancelledDownloadsEnd(SimulatedClient& client)
{
    auto& record = recordOf(client);
    for (const auto& [id, asked] : record.downloadsCancelled) {
        const auto page = asked.page.lock();
        const auto events = page ? paneEvents(*page, modelsBridge) : std::vector<boost::json::object>();
        // From the pane, a cancel it was told went through; from the panel, one the backend took.
        if (page ? answerTo(events, asked.requestId) != "success" : !asked.requestId.empty())
            continue;
        {
            std::lock_guard lock(record.mutex);
            const auto& held = record.models.at(id);
            if (!page && held.cancels == asked.cancels)
                continue;
            if (held.status == "downloading")
                return fmt::format("the person cancelled {} and it was taken, but the backend still downloads it", id);
        }
        const auto state = page ? lastState(events) : std::nullopt;
        for (const auto* groups : {state ? state->if_contains("reasoningGroups") : nullptr, state ? state->if_contains("transcriptionGroups") : nullptr})
            for (const auto& group : groups && groups->is_array() ? groups->as_array() : boost::json::array())
                for (const auto& model : group.at("models").as_array())
                    if (textOf(model.as_object(), "id") == id && textOf(model.as_object(), "statusKind") == "downloading")
                        return fmt::format("the person cancelled {} and was told so, but the models pane shows it downloading", id);
        // The panel shows what the backend's list said once a list asked for after the cancel landed has come back.
        const auto& panelController = client.delegate->modelDownloadWindowController;
        const auto panel = panelController ? panelController->panel() : nullptr;
        if (panel && panel->isVisible() && listingsGiven(record) >= asked.listings + 3)
            for (const auto& entry : panelController->entries())
                if (entry.modelId == id && entry.status == "downloading")
                    return fmt::format("the person cancelled {}, but the download panel shows it downloading", id);
    }
    return std::nullopt;
}

std::optional<std::string> signOutLeavesNoToken(SimulatedClient& client)
{
    auto& record = recordOf(client);
    const auto page = record.signedOut ? record.signedOut->page.lock() : nullptr;
    if (!page || client.auth->state().get().isAuthenticated()
        || answerTo(paneEvents(*page, accountBridge), record.signedOut->requestId) != "success")
        return std::nullopt;
    if (vaultDocument(client).contains("account"))
        return std::string("the person signed out and was told so, but the keychain's vault still holds the account's tokens");
    for (const auto* key : {AccountCredentialStore::defaultAccountKey, AccountCredentialStore::defaultLegacyAccessTokenKey,
                            AccountCredentialStore::defaultLegacyRefreshTokenKey})
        if (client.platform->keychain->storedValue(LoginKeychainItems::namespaced(key)))
            return fmt::format("the person signed out and was told so, but the keychain still holds {}", key);
    return std::nullopt;
}

std::optional<std::string> closedSettingsWindowPollsNothing(SimulatedClient& client)
{
    auto& record = recordOf(client);
    if (settingsWindowOpen(client)) {
        record.settingsClosed.reset();
        return std::nullopt;
    }
    const auto polls = settingsPolls(record);
    if (!record.settingsClosed) {
        record.settingsClosed = Record::Closed{client.env.clock().now(), polls};
        return std::nullopt;
    }
    // A poll on its way at the close may still arrive.
    if (polls > record.settingsClosed->polls + 2)
        return fmt::format("the settings window is closed, yet {} polls of its downloads or sign-ins reached the backend since",
                           polls - record.settingsClosed->polls);
    return std::nullopt;
}

} // namespace
} // namespace connections

Area connectionsAndModelsArea()
{
    using namespace connections;
    using std::chrono::seconds;
    return {"connections and models",
            seed,
            {
                {"the models pane downloads or cancels a model", 3, modelsPaneWork},
                {"the download panel cancels or retries", 1, downloadPanelWork},
                {"the keys pane saves or removes a key", 2, keysPaneWork},
                {"the custom-models pane works on a model", 2, customModelsWork},
                {"the account pane signs in, up or out", 2, accountPaneWork},
                {"the connections pane works on a connection", 2, connectionsPaneWork},
                {"the connections pane works on a profile or a row's details", 2, connectionDetailsWork},
                {"a tool server's token is asked for and entered", 1, tokenEntered},
                {"the profile pane or editor saves", 1, profileWork},
            },
            {
                {"a secret the person saved is never shown back", false, seconds(0), savedSecretNeverShown},
                {"a key the person removed is gone from the keychain and the page", false, seconds(1), removedKeysGone},
                {"a download the person cancelled ends and shows so", false, seconds(3), cancelledDownloadsEnd},
                {"a sign-out leaves no token in the keychain", false, seconds(1), signOutLeavesNoToken},
                {"a closed settings window polls nothing", false, seconds(0), closedSettingsWindowPollsNothing},
            }};
}

} // namespace nuvlo::simulation
