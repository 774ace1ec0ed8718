// The setup page with its account, hot-key, offer and connection actions installed on this test's
// client, a session with a stand-in account service, its own shortcut capture and task scope.
#pragma once

#include "App/Onboarding/SetupAssistantActions.h"
#include "App/Onboarding/SetupAssistantPageTest.h"
#include "App/Onboarding/SetupTaskPaneController.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Auth/AccountItemsInMemory.h"
#include "Services/Auth/AuthService.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"

namespace nuvlo::testing {

class SetupAssistantActionsTest : public SetupAssistantPageTest {
protected:
    SetupAssistantActionsTest()
    {
        for (const std::string method : {"PUT", "POST", "DELETE"})
            backend->script(method, method == "PUT" ? "/settings/auth" : "/settings/auth/token",
                            {ScriptedAnswer::json(200, R"({"status":"success"})")});
        AuthService::Configuration configuration;
        configuration.accountServiceURL = accounts.url();
        configuration.backend = &client();
        credentialItems.configure(configuration);
        configuration.log = log;
        session = std::make_unique<AuthService>(std::move(configuration));
        SetupAssistantActionServices services;
        services.api = &client();
        services.auth = [this]() -> AuthService& { return *session; };
        services.hotkeys = hotkeys.get();
        services.capture = &capture;
        services.tasks = &scope;
        services.taskPane = [this] { return pane.get(); };
        services.readSystemState = [this] { return system; };
        SetupAssistantActions::install(*view, services);
    }
    ~SetupAssistantActionsTest() override
    {
        capture.cancelCapture();
        scope.close();
        env.runUntilIdle();
    }

    StandInBackend accounts;
    AccountItemsInMemory credentialItems;
    std::unique_ptr<AuthService> session;
    HotkeyRecordingCapture capture{[this]() -> HotkeyService& { return *hotkeys; }};
    runtime::TaskScope scope{"SetupAssistantActionsTest"};
    std::shared_ptr<SetupTaskPaneController> pane;
    HotkeySystemState system;
};

} // namespace nuvlo::testing
