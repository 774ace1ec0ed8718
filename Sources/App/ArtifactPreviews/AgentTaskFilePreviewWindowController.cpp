#include "App/ArtifactPreviews/AgentTaskFilePreviewWindowController.h"

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Support/FilePathUtility.h"

namespace nuvlo {

AgentTaskFilePreviewWindowController& AgentTaskFilePreviewWindowController::shared()
{
    static AgentTaskFilePreviewWindowController controller;
    return controller;
}

std::shared_ptr<AgentTaskFilePreviewWindowHost> AgentTaskFilePreviewWindowController::open(const std::string& path,
                                                                                           std::optional<std::string> agentTaskId,
                                                                                           std::optional<std::string> rootTaskId)
{
    auto& api = client ? *client : APIClient::shared();
    auto host = AgentTaskFilePreviewWindowHost::make(
        FilePathUtility::convertToUnixPath(path), std::move(agentTaskId), std::move(rootTaskId), api,
        [&api] { return WebViewBackendAccess::portOf(api); }, webViewOptions());
    std::weak_ptr<AgentTaskFilePreviewWindowHost> weak = host;
    host->onClose = [this, weak] {
        const auto closing = weak.lock();
        std::erase_if(hosts_, [&](const auto& kept) { return kept == closing; });
        // A page's own close message is still running in the host's page task: let go on a later turn.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [closing] {});
    };
    hosts_.push_back(host);
    host->show();
    return host;
}

void AgentTaskFilePreviewWindowController::tearDown()
{
    for (const auto& host : std::vector(hosts_))
        if (host->window())
            host->window()->close();
    hosts_.clear();
}

} // namespace nuvlo
