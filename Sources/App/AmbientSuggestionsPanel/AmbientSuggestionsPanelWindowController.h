// The floating "Proactive Suggestions" panel: made the first time it is shown and kept, it lists
// the open suggestions the backend made and lets the user accept or reject each, dismiss,
// miniaturise or collapse the panel. An accepted suggestion is launched, then reported; a
// rejected one only reported. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Models/AmbientSuggestionRecord.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class AmbientSuggestionsPanelWebView;
class WindowCollapseController;

class AmbientSuggestionsPanelWindowController final
    : public AppearanceRefreshable,
      public std::enable_shared_from_this<AmbientSuggestionsPanelWindowController> {
public:
    static constexpr platform::Size initialPanelSize{392, 276};
    static constexpr platform::Size expandedMinSize{360, 220};
    static constexpr platform::Size defaultCollapsedSize{220, 64};
    // From the top-left corner of the main screen's visible frame.
    static constexpr double screenInset = 16;

    // Without a client the outcomes go through the process's client.
    explicit AmbientSuggestionsPanelWindowController(APIClient* client = nullptr);
    ~AmbientSuggestionsPanelWindowController() override;

    // The suggestions known to be open, by identifier.
    std::map<std::string, AmbientSuggestionRecord> suggestions;

    // Makes the panel on first use, de-miniaturises it and orders it front when hidden, without
    // making it key.
    void showPanel();
    // Keeps the record (replacing one with its identifier), shows the panel and hands the page the record.
    void presentSuggestion(const AmbientSuggestionRecord& suggestion);
    // From the list and the page; nothing for an unknown identifier but the page's call.
    void removeSuggestion(const std::string& suggestionId);
    void refreshAppearance() override;

    // None until it has been made.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<AmbientSuggestionsPanelWebView>& webViewHost() const { return webViewHost_; }
    bool isCollapsed() const;

private:
    void createPanel();
    void connectPage();
    void placeOnMainScreen();
    void acceptSuggestion(const std::string& suggestionId);
    void rejectSuggestion(const std::string& suggestionId);
    void reportOutcome(const std::string& suggestionId, std::string outcome);
    void toggleCollapsed(std::optional<platform::Size> compactSize);
    void setupWindowCommandShortcuts();
    void cleanupWindowCommandShortcuts() { localKeyMonitor_.cancel(); }

    APIClient* client_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<AmbientSuggestionsPanelWebView> webViewHost_;
    runtime::Subscription localKeyMonitor_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    runtime::TaskScope tasks_{"AmbientSuggestionsPanelWindowController"};
};

} // namespace nuvlo
