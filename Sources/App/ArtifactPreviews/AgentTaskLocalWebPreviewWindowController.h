// The local web preview windows: every request opens a window of its own, kept until it closes.
// The validation menu also opens them on the session's fixtures and hands their shells
// instructions; outside a validation session those entries only explain why they cannot. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowHost.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;

class AgentTaskLocalWebPreviewWindowController {
public:
    using Host = AgentTaskLocalWebPreviewWindowHost;

    static constexpr const char* validationAlertTitle = "Validation fixture unavailable";
    static constexpr const char* noValidationSession = "The validation session is unavailable.";
    static constexpr const char* htmlFixtureMissing = "The HTML validation fixture is unavailable.";
    static constexpr const char* serverFixtureMissing = "The local-server validation fixture is unavailable.";
    static constexpr const char* noDevServerWindow = "No local-server preview window is open.";
    static constexpr const char* htmlFeedback =
        "Validate the current rendered HTML state and retain the automatic screenshot as reference.";
    static constexpr const char* devServerFeedback =
        "Validate the current server-preview lifecycle state and retain the automatic screenshot as reference.";
    static constexpr std::int64_t fixtureServerPort = 43123;

    static AgentTaskLocalWebPreviewWindowController& shared();

    // A new window for `target`, even when one shows it already.
    std::shared_ptr<Host> openHost(Host::Target target);
    const std::vector<std::shared_ptr<Host>>& hosts() const { return hosts_; }

    // The validation menu's entries.
    void submitValidationHTMLPreviewFeedback();
    void openValidationLocalServerPreview();
    void submitValidationLocalServerPreviewFeedback();
    void closeLastPreviewHost();
    void presentValidationAlert(std::string text);

    // Where the session stops go and whose port the shells get; the process's client when none is set.
    APIClient* client = nullptr;
    std::function<NuvloWebViewConfigurationFactory::Options()> webViewOptions = WebViewBackendAccess::defaultOptions;
    // Closes every window and drops the requests under way.
    void tearDown();

private:
    runtime::TaskScope& tasks();
    void sendStop(std::string path);
    // A window on the fixture file that `target.targetUrl` names under the session root, when the
    // session and every required file exist; otherwise the alert.
    std::shared_ptr<Host> openFixture(Host::Target target, std::initializer_list<std::filesystem::path> required,
                                      const char* missing);

    std::vector<std::shared_ptr<Host>> hosts_;
    std::optional<runtime::TaskScope> tasks_;
};

} // namespace nuvlo
