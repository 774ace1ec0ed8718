// One memory and skill editor window: it hosts the editor page, turns the page's requests into
// window actions and reports once, when the editing ends, whether the page changed anything (false
// when the window closed any other way). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/ReasoningMemory/ProfileEditorRequest.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class ProfileEditorWebView;
class WindowKeyboardShortcuts;

class ProfileEditorWindowController final : public AppearanceRefreshable,
                                            public std::enable_shared_from_this<ProfileEditorWindowController> {
public:
    using Completion = std::function<void(bool changed)>;
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    // Builds the window and loads the page; the window shows with show().
    static std::shared_ptr<ProfileEditorWindowController> make(ProfileEditorRequest request, Completion completion,
                                                               APIClient& client, WebViewOptions webViewOptions = {});
    ~ProfileEditorWindowController() override;

    static std::string title(const ProfileEditorRequest& request);

    // Brings the window to the front as the key window and activates the application.
    void show();
    void refreshAppearance() override;
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<ProfileEditorWebView>& page() const { return page_; }

private:
    ProfileEditorWindowController(ProfileEditorRequest request, Completion completion);

    void build(APIClient& client, const NuvloWebViewConfigurationFactory::Options& options);
    void finish(bool changed);

    ProfileEditorRequest request_;
    Completion completion_;
    bool didComplete_ = false;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<ProfileEditorWebView> page_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    runtime::Subscription windowEvents_;
    runtime::TaskScope tasks_{"ProfileEditorWindowController"};
};

} // namespace nuvlo
