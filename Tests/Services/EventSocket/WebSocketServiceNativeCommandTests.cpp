#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Models/AppearanceSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/EventSocketTest.h"
#include "Services/EventSocket/NativeCommandParser.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo::testing {
namespace {

constexpr auto resultPath = "/app-control/native-command/result";

class WebSocketServiceNativeCommand : public EventSocketTest {
protected:
    WebSocketServiceNativeCommand()
    {
        AgentTaskResultPresentationRouter::installPresenter(
            [this](const AgentTaskResultPresentationRouter::Request& request) { shownTasks.push_back(request); });
        platform->windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1055}}}});
        service();
        client().settingsCaches().cachedAppearanceSettings.replace(AppearanceSettings{});
        settings = SettingsShellWindowController::make(client(), service().shared_from_this(),
                                                       [] { return NuvloWebViewConfigurationFactory::Options{}; });
        ServiceWiring::install(client(), [this]() -> SettingsShellWindowController& { return *settings; });
    }

    ~WebSocketServiceNativeCommand() override
    {
        AgentTaskResultPresentationRouter::installPresenter({});
        if (settings->window())
            settings->window()->close();
        env.runUntilIdle();
        settings.reset();
    }

    // Routes the command and returns the report the backend received for it.
    boost::json::object reportFor(const boost::json::object& command)
    {
        const auto before = requestsTo(resultPath).size();
        service().route(command);
        waitFor([&] { return requestsTo(resultPath).size() > before; });
        const auto posted = requestsTo(resultPath).back();
        EXPECT_EQ(posted.method, "POST");
        EXPECT_EQ(posted.headers.get("Content-Type"), "application/json");
        EXPECT_EQ(posted.headers.get("X-Nuvlo-Token"), hostToken);
        return json::parse(posted.body).as_object();
    }

    static boost::json::object command(std::string verb, std::optional<boost::json::value> params)
    {
        boost::json::object message{{"event_type", "native_command"}, {"request_id", "n1"}, {"verb", verb}};
        if (params)
            message["params"] = *params;
        return message;
    }

    static boost::json::value params(std::string_view text) { return json::parse(text); }

    std::shared_ptr<SettingsShellWindowController> settings;
    // What reached the result surface, oldest first.
    std::vector<AgentTaskResultPresentationRouter::Request> shownTasks;
};

TEST_F(WebSocketServiceNativeCommand, RefusedCommandsAreReportedWithTheirReasonAndOpenNothing)
{
    const std::string id80(80, 'a');
    const std::vector<std::pair<boost::json::object, std::string>> cases{
        {command("open_settings", params(R"({"tab":"Home"})")), "That is not a Settings tab."},
        {command("open_settings", params(R"({"tab":7})")), "That is not a Settings tab."},
        {command("open_settings", params(R"({"tab":"home","extra":1})")), "open_settings does not take extra."},
        {command("open_task", params("{}")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":")" + id80 + R"(b"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":""})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"_task"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"-task"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"task.1"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"task/1"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"task 1"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"t\u00e4sk"})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":5})")), "open_task needs the id of a task."},
        {command("open_task", params(R"({"task_id":"t1","tab":"home"})")), "open_task does not take tab."},
        {command("rm", params(R"({"path":"/"})")), "The app does not run a command named rm."},
        {boost::json::object{{"event_type", "native_command"}, {"request_id", "n1"}}, "The command had no verb."},
        {boost::json::object{{"event_type", "native_command"}, {"request_id", "n1"}, {"verb", 3}},
         "The command had no verb."},
    };
    for (const auto& [message, error] : cases)
        EXPECT_EQ(reportFor(message), (boost::json::object{{"request_id", "n1"}, {"success", false}, {"error", error}}))
            << json::write(message);
    EXPECT_TRUE(shownTasks.empty());
    EXPECT_FALSE((*settings).window());
}

TEST_F(WebSocketServiceNativeCommand, AnAcceptedOpenTaskShowsTheTaskWithoutAnAnchor)
{
    const std::string id80 = std::string(78, 'a') + "_-";
    for (const auto& id : {std::string("Task_1-b"), std::string("7"), id80})
        EXPECT_EQ(reportFor(command("open_task", params(R"({"task_id":")" + id + R"("})"))),
                  (boost::json::object{{"request_id", "n1"}, {"success", true}}));
    EXPECT_EQ(shownTasks,
              (std::vector<AgentTaskResultPresentationRouter::Request>{
                  {"Task_1-b", std::nullopt}, {"7", std::nullopt}, {id80, std::nullopt}}));
}

TEST_F(WebSocketServiceNativeCommand, AnAcceptedOpenSettingsSetsTheTabAndShowsTheWindow)
{
    EXPECT_EQ(reportFor(command("open_settings", params(R"({"tab":"home"})"))),
              (boost::json::object{{"request_id", "n1"}, {"success", true}}));
    EXPECT_EQ(settings->pendingSettingsShellNavigation,
              (std::optional<SettingsShellWindowController::Navigation>{{{"tabId", "home"}}}));
    ASSERT_TRUE(settings->window());
    EXPECT_TRUE(settings->window()->isVisible());

    // Without a tab, or with parameters that are not an object, the pending tab stays.
    settings->pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", "models"}};
    for (const auto& message : {command("open_settings", std::nullopt), command("open_settings", params("[1]"))}) {
        EXPECT_EQ(reportFor(message).at("success"), true);
        EXPECT_EQ(settings->pendingSettingsShellNavigation,
                  (std::optional<SettingsShellWindowController::Navigation>{{{"tabId", "models"}}}));
    }
}

TEST_F(WebSocketServiceNativeCommand, ACommandWithoutARequestIdOpensNothingAndIsNotReported)
{
    for (const auto* dropped : {R"({"event_type":"native_command","verb":"open_task","params":{"task_id":"t1"}})",
                                R"({"event_type":"native_command","request_id":9,"verb":"open_settings"})"})
        service().route(json::parse(dropped).as_object());
    reportFor(command("open_task", params(R"({"task_id":"after"})")));
    env.settle();
    EXPECT_EQ(requestsTo(resultPath).size(), 1U);
    EXPECT_EQ(shownTasks,
              (std::vector<AgentTaskResultPresentationRouter::Request>{{"after", std::nullopt}}));
    EXPECT_FALSE((*settings).window());
}

} // namespace
} // namespace nuvlo::testing
