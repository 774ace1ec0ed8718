// The backend of the panes whose reads and writes are not those of a settings store, kept in the
// stand-in's store, so a test reads back what the backend holds as it does for the others.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

// A theme as the page sends it to be saved.
inline boost::json::object pageTheme(std::string name)
{
    boost::json::object theme{{"name", std::move(name)}, {"surfaceFinish", "metal"}};
    for (const auto* colour : {"background", "primary", "secondary", "text"})
        for (const auto* channel : {"Red", "Green", "Blue"})
            theme[std::string(colour) + "Color" + channel] = 0.5;
    return theme;
}

} // namespace nuvlo::testing

namespace nuvlo::testing::racedroutes {

// How a read is answered from what the backend holds; the reads a pane makes, by path.
using ReadAnswer = std::function<ScriptedAnswer(const StandInBackend&)>;
using Reads = std::vector<std::pair<std::string, ReadAnswer>>;

inline constexpr const char* contactsStatus = "/personalization/contacts/mac/status";
inline constexpr const char* connections = "/settings/connections";
inline constexpr const char* providerProfiles = "/settings/provider-profiles";
inline constexpr const char* gmailTransport = "/settings/connections/gmail_transport";
inline constexpr const char* themes = "/settings/appearance/themes";
inline constexpr const char* approvalPolicy = "/api/v1/agent-tasks/approval/settings";

inline boost::json::object held(const StandInBackend& backend, const std::string& path)
{
    return boost::json::parse(*backend.settings(path)).as_object();
}

inline ScriptedAnswer answering(const boost::json::value& body)
{
    return ScriptedAnswer::json(200, boost::json::serialize(body));
}

// `resource` with the members a change's body sends in their place.
inline boost::json::object merged(boost::json::object resource, const std::string& body)
{
    const auto change = boost::json::parse(body);
    for (const auto& [key, value] : change.as_object())
        resource[key] = value;
    return resource;
}

// A backend slow over its first change: it answers half a second later and holds the change from
// then on, so a read that arrives meanwhile still gets what it held before. The later changes it
// holds and answers at once.
class SlowFirstChange {
public:
    ScriptedAnswer hold(StandInBackend& backend, std::string path, boost::json::object held, const boost::json::value& body)
    {
        if (!std::exchange(*first_, false)) {
            backend.seedSettings(path, boost::json::serialize(held));
            return answering(body);
        }
        auto answer = answering(body).after(std::chrono::milliseconds(500));
        answer.then = [&backend, path = std::move(path), held = std::move(held)] { backend.seedSettings(path, boost::json::serialize(held)); };
        return answer;
    }

private:
    std::shared_ptr<bool> first_ = std::make_shared<bool>(true);
};

// The general settings, changed slowly; read as the settings store reads them.
inline void serveGeneralSettings(StandInBackend& backend)
{
    backend.seedSettings("/settings/general", R"({"has_completed_onboarding":true,"date_display_style":"relative"})");
    backend.handle("PUT", "/settings/general", [&backend, slow = SlowFirstChange()](const RecordedRequest& request) mutable {
        auto settings = merged(held(backend, "/settings/general"), request.body);
        const boost::json::object answer{{"status", "success"}, {"updated_settings", settings}, {"message", "Settings updated"}};
        return slow.hold(backend, "/settings/general", std::move(settings), answer);
    });
}

// The contacts access as the backend reports it: granted, the choice being the behaviour flag.
inline ScriptedAnswer contactsStatusAnswer(const StandInBackend& backend)
{
    return answering({{"available", true},
                      {"preference_enabled", held(backend, "/settings/behavior").at("allow_mac_contacts_for_generation")},
                      {"authorization_status", "authorized"},
                      {"can_lookup", true}});
}

inline const Reads& contactsReads()
{
    static const Reads reads{{contactsStatus, contactsStatusAnswer}};
    return reads;
}

inline void serveContacts(StandInBackend& backend)
{
    backend.handle("POST", "/personalization/contacts/mac/request-access",
                   [&backend](const RecordedRequest&) { return contactsStatusAnswer(backend); });
}

// The connection rows, the Gmail mechanism's state and the provider profiles are read and written
// whole, not in the settings envelope.
inline const Reads& connectionsReads()
{
    static const Reads reads{
        {connections, [](const StandInBackend& backend) { return answering(held(backend, connections)); }},
        {gmailTransport, [](const StandInBackend& backend) { return answering(held(backend, gmailTransport)); }},
        {providerProfiles, [](const StandInBackend& backend) { return answering(held(backend, providerProfiles)); }}};
    return reads;
}

// A switched profile: its next revision, answered with its whole configuration.
inline ScriptedAnswer switchProviderProfile(StandInBackend& backend, const std::string& id, const char* status)
{
    auto list = held(backend, providerProfiles);
    boost::json::object configuration;
    for (auto& row : list["profiles"].as_array())
        if (row.at("id").as_string() == id) {
            auto& profile = row.as_object();
            profile["status"] = status;
            profile["revision"] = profile.at("revision").as_int64() + 1;
            configuration = profile;
        }
    backend.seedSettings(providerProfiles, boost::json::serialize(list));
    configuration["launch_argv"] = boost::json::array{"/bin/agent"};
    configuration["environment_allowlist"] = boost::json::array{};
    return answering(configuration);
}

inline void serveConnections(StandInBackend& backend)
{
    backend.seedSettings(gmailTransport, R"({"saved":"direct","effective":"direct","pinned_by_environment":false})");
    backend.seedSettings(connections, R"({"connections":[{"id":"c1","friendly_name":"Files",
        "server_url":"https://c1.example/mcp","enabled":true,"registered_at":"2024-05-06T10:00:00Z","tools":[]}]})");
    backend.script("GET", "/settings/connections/starter_servers", {answering({{"starter_servers", boost::json::array{}}})});
    backend.script("GET", "/settings/connections/call_log", {answering({{"entries", boost::json::array{}}})});
    backend.seedSettings(providerProfiles, R"({"profiles":[{"id":"p1","display_name":"Agent","status":"disabled",
        "capability_state":"unknown","routing_hints":[],"revision":1,"has_observed_capabilities":false,
        "active_workspace_grants":[],"is_structurally_valid":true,"created_at":"c","updated_at":"u"}]})");
    backend.handle("POST", "/settings/provider-profiles/{id}/enable", [&backend](const RecordedRequest& request) {
        return switchProviderProfile(backend, request.parameters.at("id"), "enabled");
    });
    backend.handle("PUT", gmailTransport, [&backend](const RecordedRequest& request) {
        auto state = held(backend, gmailTransport);
        const auto chosen = boost::json::parse(request.body).at("transport");
        state["saved"] = chosen;
        state["effective"] = chosen;
        backend.seedSettings(gmailTransport, boost::json::serialize(state));
        return answering(state);
    });
    // A rename answers with the renamed row.
    backend.handle("PUT", "/settings/connections/{id}/metadata", [&backend](const RecordedRequest& request) {
        auto list = held(backend, connections);
        const auto change = boost::json::parse(request.body);
        boost::json::value renamed;
        for (auto& row : list["connections"].as_array())
            if (row.at("id").as_string() == request.parameters.at("id")) {
                row.as_object()["friendly_name"] = change.at("friendly_name");
                renamed = row;
            }
        backend.seedSettings(connections, boost::json::serialize(list));
        return answering(renamed);
    });
}

// Resources read whole, not in the settings envelope.
inline const Reads& themesReads()
{
    static const Reads reads{{themes, [](const StandInBackend& backend) { return answering(held(backend, themes)); }}};
    return reads;
}

inline const Reads& approvalPolicyReads()
{
    static const Reads reads{
        {approvalPolicy, [](const StandInBackend& backend) { return answering(held(backend, approvalPolicy)); }}};
    return reads;
}

// A theme as the backend lists it: its creation request with an id. The newest is listed first.
inline boost::json::object listedTheme(boost::json::object created, std::size_t number)
{
    const auto digits = std::to_string(number);
    created["id"] = "custom-" + std::string(32 - digits.size(), '0') + digits;
    return created;
}

inline void serveThemes(StandInBackend& backend)
{
    boost::json::object dusk{{"name", "Dusk"}, {"surface_finish", "metal"}};
    for (const auto* colour : {"background", "primary", "secondary", "text"})
        for (const auto* channel : {"red", "green", "blue"})
            dusk[std::string(colour) + "_color_" + channel] = 0.5;
    backend.seedSettings(themes, boost::json::serialize(boost::json::object{{"themes", {listedTheme(dusk, 1)}}}));
    backend.handle("POST", themes, [&backend, slow = SlowFirstChange()](const RecordedRequest& request) mutable {
        auto list = held(backend, themes);
        auto& listed = list["themes"].as_array();
        listed.insert(listed.begin(), listedTheme(boost::json::parse(request.body).as_object(), listed.size() + 1));
        return slow.hold(backend, themes, list, list);
    });
}

// The command-approval policy takes the members a change sends and answers with the whole policy.
inline void serveApprovalPolicy(StandInBackend& backend)
{
    backend.seedSettings(approvalPolicy, R"({"approval_mode":"always_prompt","show_full_command_in_prompt":true,
        "remember_choice_option":false,"auto_approve_read_only":true,"block_dangerous_patterns":true,"whitelisted_count":0,
        "approval_timeout_seconds":120,"approval_presentation":"popup"})");
    backend.script("GET", "/api/v1/agent-tasks/whitelist", {answering({{"patterns", boost::json::array{}}, {"total_count", 0}})});
    backend.handle("POST", approvalPolicy, [&backend](const RecordedRequest& request) {
        const auto policy = merged(held(backend, approvalPolicy), request.body);
        backend.seedSettings(approvalPolicy, boost::json::serialize(policy));
        return answering(policy);
    });
}

} // namespace nuvlo::testing::racedroutes
