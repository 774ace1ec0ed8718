#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowController.h"

#include "App/Validation/ValidationFixtureCommands.h"
#include "Platform/Alert.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/APIRequest.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

AgentTaskLocalWebPreviewWindowController& AgentTaskLocalWebPreviewWindowController::shared()
{
    static AgentTaskLocalWebPreviewWindowController controller;
    return controller;
}

runtime::TaskScope& AgentTaskLocalWebPreviewWindowController::tasks()
{
    if (!tasks_)
        tasks_.emplace("AgentTaskLocalWebPreviewWindowController");
    return *tasks_;
}

std::shared_ptr<AgentTaskLocalWebPreviewWindowHost> AgentTaskLocalWebPreviewWindowController::openHost(Host::Target target)
{
    auto& api = client ? *client : APIClient::shared();
    auto host = Host::make(std::move(target), api, webViewOptions());
    std::weak_ptr<Host> weak = host;
    host->onClose = [this, weak] {
        const auto closing = weak.lock();
        std::erase_if(hosts_, [&](const auto& kept) { return kept == closing; });
        // A page's own close message is still running in the host's page task: let go on a later turn.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [closing] {});
    };
    host->sendStopRequest = [this](std::string path) { sendStop(std::move(path)); };
    hosts_.push_back(host);
    host->show();
    return host;
}

void AgentTaskLocalWebPreviewWindowController::sendStop(std::string path)
{
    APIRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.waitsForBackend = false;
    // Fire and forget: the window is gone by the time it is answered.
    tasks().spawn("local preview session stop", [](APIClient* client, APIRequest request) -> boost::asio::awaitable<void> {
        try {
            auto exchange = client->send(std::move(request));
            co_await std::move(exchange);
        } catch (const std::exception&) {
        }
    }(client ? client : &APIClient::shared(), std::move(request)));
}

std::shared_ptr<AgentTaskLocalWebPreviewWindowHost>
AgentTaskLocalWebPreviewWindowController::openFixture(Host::Target target,
                                                      std::initializer_list<std::filesystem::path> required,
                                                      const char* missing)
{
    const auto root = ValidationFixtureCommands::sessionRoot();
    if (!root) {
        presentValidationAlert(noValidationSession);
        return nullptr;
    }
    for (const auto& relative : required)
        if (!platform::environment().fileSystem->fileExists((*root / relative).lexically_normal())) {
            presentValidationAlert(missing);
            return nullptr;
        }
    target.targetUrl = FileURL::fromPath((*root / target.targetUrl).lexically_normal().string());
    return openHost(std::move(target));
}

void AgentTaskLocalWebPreviewWindowController::submitValidationHTMLPreviewFeedback()
{
    const auto host = openFixture({"static", ValidationFixtureCommands::htmlFixturePath,
                                   ValidationFixtureCommands::htmlPreviewArtifact, ValidationFixtureCommands::htmlPreviewTask,
                                   std::nullopt, std::nullopt, std::nullopt, "report.html"},
                                  {ValidationFixtureCommands::htmlFixturePath}, htmlFixtureMissing);
    if (host)
        host->submitValidationFeedback(htmlFeedback);
}

void AgentTaskLocalWebPreviewWindowController::openValidationLocalServerPreview()
{
    const std::filesystem::path folder = "fixtures/documents/local-preview";
    const auto host = openFixture({"devServer", (folder / "index.html").string(), "validation-index",
                                   ValidationFixtureCommands::localPreviewTask, std::nullopt, std::nullopt, std::nullopt,
                                   "index.html"},
                                  {folder / "index.html", folder / "server.py"}, serverFixtureMissing);
    if (host)
        host->startValidationServer("python3", {"server.py", "--host", "127.0.0.1", "--port", std::to_string(fixtureServerPort)},
                                    (*ValidationFixtureCommands::sessionRoot() / folder).lexically_normal().string(), fixtureServerPort);
}

void AgentTaskLocalWebPreviewWindowController::submitValidationLocalServerPreviewFeedback()
{
    for (auto host = hosts_.rbegin(); host != hosts_.rend(); ++host)
        if ((*host)->target().mode == "devServer") {
            (*host)->submitValidationFeedback(devServerFeedback);
            return;
        }
    presentValidationAlert(noDevServerWindow);
}

void AgentTaskLocalWebPreviewWindowController::closeLastPreviewHost()
{
    if (!hosts_.empty())
        hosts_.back()->closeWindowForValidation();
}

void AgentTaskLocalWebPreviewWindowController::presentValidationAlert(std::string text)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText(validationAlertTitle);
    alert->setInformativeText(std::move(text));
    alert->addButton("OK");
    tasks().spawn("validation fixture alert", [](std::shared_ptr<platform::Alert> alert) -> boost::asio::awaitable<void> {
        co_await alert->runModal();
    }(std::move(alert)));
}

void AgentTaskLocalWebPreviewWindowController::tearDown()
{
    for (const auto& host : std::vector(hosts_))
        if (host->window())
            host->window()->close();
    hosts_.clear();
    tasks_.reset();
}

} // namespace nuvlo
