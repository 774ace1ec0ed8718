// The standalone file-preview windows: every request opens a window of its own, even for a path
// that is open already; each is kept until it closes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/ArtifactPreviews/AgentTaskFilePreviewWindowHost.h"

namespace nuvlo {

class APIClient;

class AgentTaskFilePreviewWindowController {
public:
    static AgentTaskFilePreviewWindowController& shared();

    std::shared_ptr<AgentTaskFilePreviewWindowHost> open(const std::string& path, std::optional<std::string> agentTaskId,
                                                         std::optional<std::string> rootTaskId);
    const std::vector<std::shared_ptr<AgentTaskFilePreviewWindowHost>>& hosts() const { return hosts_; }

    // Whose port the pages get and whose kept files the inline previews protect; the process's
    // client when none is set.
    APIClient* client = nullptr;
    std::function<NuvloWebViewConfigurationFactory::Options()> webViewOptions = WebViewBackendAccess::defaultOptions;
    // Closes every window.
    void tearDown();

private:
    std::vector<std::shared_ptr<AgentTaskFilePreviewWindowHost>> hosts_;
};

} // namespace nuvlo
