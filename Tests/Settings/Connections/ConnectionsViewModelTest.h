// The connections pane's two view models over the client against the stand-in backend, with a
// headless platform (notification centre, workspace, user defaults) and a token store over a
// keychain of the test's own whose writes can be made to fail. Rows are built as the backend
// sends them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Platform/Headless/HeadlessKeychain.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Services/Auth/MCPTokenStoreError.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {

inline constexpr const char* connectionsListPath = "/settings/connections";

// One connection as the backend answers it; `extra` adds or replaces keys.
inline boost::json::object connectionRow(const std::string& id, const std::string& name, std::size_t tools = 0,
                                         boost::json::object extra = {})
{
    boost::json::array toolRows;
    for (std::size_t i = 0; i < tools; ++i)
        toolRows.push_back(boost::json::object{{"name", "tool" + std::to_string(i)}, {"is_read_only_hint", true}, {"policy", "ask"}});
    boost::json::object row{{"id", id},
                            {"friendly_name", name},
                            {"server_url", "https://" + id + ".example/mcp"},
                            {"enabled", true},
                            {"registered_at", "2024-05-06T10:00:00Z"},
                            {"tools", std::move(toolRows)}};
    for (auto& [key, value] : extra)
        row[key] = value;
    return row;
}

inline ScriptedAnswer jsonAnswer(const boost::json::value& body, int status = 200)
{
    return ScriptedAnswer::json(status, json::write(body));
}

inline ScriptedAnswer connectionList(std::vector<boost::json::object> rows)
{
    boost::json::array list;
    for (auto& row : rows)
        list.push_back(std::move(row));
    return jsonAnswer(boost::json::object{{"connections", std::move(list)}});
}

class ConnectionsViewModelTest : public BackendClientTest {
protected:
    ConnectionsViewModelTest()
    {
        platform::installEnvironment(headless.environment());
        run(client().updatePortAndCheckStatus()).value();
    }

    ~ConnectionsViewModelTest() override
    {
        model.reset();
        profiles.reset();
        env.runUntilIdle();
        env.resetPlatformEnvironment();
        env.runUntilIdle();
    }

    // The model after its first load, with what that load asked for forgotten.
    ConnectionsSettingsViewModel& makeModel()
    {
        model = ConnectionsSettingsViewModel::make(client(), tokens);
        drive();
        return *model;
    }
    ProviderProfilesViewModel& makeProfiles()
    {
        profiles = ProviderProfilesViewModel::make(client());
        drive();
        return *profiles;
    }

    // Lets tasks, the network and the stand-in run until nothing moves; virtual time moves a little.
    void drive()
    {
        for (int round = 0; round < 20; ++round) {
            env.settle();
            env.fastForwardBy(std::chrono::milliseconds(1));
        }
    }

    std::optional<std::string> storedAccess(const std::string& key)
    {
        const auto entry = tokens.entry(key);
        return entry ? entry->access : std::nullopt;
    }

    // The bodies the stand-in received for `path`, in order.
    std::vector<std::string> bodiesTo(const std::string& path) const
    {
        std::vector<std::string> bodies;
        for (const auto& request : requestsTo(path))
            bodies.push_back(request.body);
        return bodies;
    }

    platform::headless::HeadlessPlatform headless{
        platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>()};
    std::shared_ptr<platform::headless::HeadlessKeychain> keychain = std::make_shared<platform::headless::HeadlessKeychain>();
    // While set, every vault write fails as a locked keychain does.
    bool vaultWritesFail = false;
    CredentialVault vault{"test.vault", [k = keychain](const std::string& key) { return k->read(key); },
                          [this](const std::string& key, const std::string& value) {
                              if (vaultWritesFail)
                                  throw MCPTokenStoreError::keychainWriteFailed(-25293);
                              keychain->write(key, value);
                          },
                          [k = keychain](const std::string& key) { return k->exists(key); }};
    MCPTokenStore tokens{vault, [](const std::string&) { return std::nullopt; }, [](const std::string&, const std::string&) {},
                         [](const std::string&) {}};
    std::shared_ptr<ConnectionsSettingsViewModel> model;
    std::shared_ptr<ProviderProfilesViewModel> profiles;
};

} // namespace nuvlo::testing
