// The floating model-download panel at the bottom right of the screen under the pointer: its
// window and page, the snapshots of the monitor's entries, the page's cancel, retry and resize
// requests, and the fade-out and clean-up on dismissal. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/ModelDownload/ModelDownloadActivityResponse.h"
#include "App/ModelDownload/ModelDownloadPanelSnapshot.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class ModelDownloadMiniPanelWebView;

class ModelDownloadWindowController final : public AppearanceRefreshable,
                                            public std::enable_shared_from_this<ModelDownloadWindowController> {
public:
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    static constexpr platform::Size panelSize{280, 220};
    static constexpr double screenInset = 16;
    static constexpr double cornerRadius = 12;
    // Added around the size the page asks for.
    static constexpr double resizePadding = 8;
    static constexpr runtime::Duration fadeDuration = std::chrono::milliseconds(300);

    // Cancel and retry go to `client`; each new panel's web view takes `webViewOptions` anew.
    explicit ModelDownloadWindowController(APIClient& client, WebViewOptions webViewOptions = {});
    ~ModelDownloadWindowController() override;

    // Brings the panel to the front, building it (and its page) when there is none.
    void show();
    // The downloads the panel lists, in the backend's order; the page follows.
    void apply(std::vector<ModelDownloadActivityEntry> entries);
    // Fades the panel out, then orders it out and cleans up; nothing without a panel.
    void dismiss();
    // Refuses the close and fades out instead.
    bool windowShouldClose();
    void refreshAppearance() override;

    ModelDownloadPanelSnapshot snapshot(const std::vector<ModelDownloadActivityEntry>& entries);
    const std::vector<ModelDownloadActivityEntry>& entries() const { return latestEntries_; }
    // None while no panel is built.
    std::shared_ptr<platform::Window> panel() const { return panel_; }
    const std::shared_ptr<ModelDownloadMiniPanelWebView>& webViewHost() const { return webViewHost_; }

    // POST /models/cancel, or /models/download again, for a model id "<type>-<variant>" (split at
    // its first "-"); an id without "-" sends nothing. The answer is not read.
    void cancelDownload(const std::string& modelId);
    void retryDownload(const std::string& modelId);

private:
    void buildPanel();
    void installHostActions();
    void positionBottomRight();
    void resize(platform::Size requested);
    void cleanup();
    void sendModelRequest(const std::string& modelId, bool retry);
    const std::optional<std::string>& appIconDataUrl();

    template <class Action>
    auto weakly(Action action)
    {
        return [weak = weak_from_this(), action = std::move(action)](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    }

    APIClient& client_;
    WebViewOptions webViewOptions_;
    std::shared_ptr<platform::Window> panel_;
    bool hasResizedSincePanelCreated_ = false;
    std::shared_ptr<ModelDownloadMiniPanelWebView> webViewHost_;
    std::optional<std::optional<std::string>> appIconDataUrl_;
    std::vector<ModelDownloadActivityEntry> latestEntries_;
    bool hasLoadedContent_ = false;
    runtime::TaskScope tasks_{"ModelDownloadWindowController"};
};

} // namespace nuvlo
