// The memory and skill editor's page: it is told what to edit through its configuration global,
// and asks the window to finish, minimise or show the agent task the item came from. Only the
// main frame of the editor's own page is heard. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Settings/ReasoningMemory/ProfileEditorRequest.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class BundledPageHost;

class ProfileEditorWebView : public std::enable_shared_from_this<ProfileEditorWebView> {
public:
    static constexpr const char* handlerName = "nuvloProfileEditor";
    static constexpr const char* configGlobal = "nuvloProfileEditorConfig";
    static constexpr const char* assetFolderName = "ProfileMemorySkillsEditorWebAssets";
    static constexpr const char* pagePath = "src/entries/profile-editor.html";

    struct Actions {
        // The page finished; true when it changed something.
        std::function<void(bool changed)> onClosed;
        std::function<void()> onMinimize;
        std::function<void(const std::string& taskId)> onOpenSourceTask;
    };

    static std::shared_ptr<ProfileEditorWebView> make(ProfileEditorRequest request, Actions actions, const APIClient& client,
                                                      const NuvloWebViewConfigurationFactory::Options& options);
    ~ProfileEditorWebView();

    const std::shared_ptr<platform::WebView>& webView() const;
    // What the page reads before its own scripts: mode, identifier, backend URL, theme and fonts.
    static boost::json::object configuration(const ProfileEditorRequest& request, const APIClient& client);
    // Loads the page; a missing page leaves the view empty and logs one line.
    void loadContent();
    void sendThemeChanged();
    // No message is heard after.
    void detach();

    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult&) {}

private:
    ProfileEditorWebView(ProfileEditorRequest request, Actions actions);

    ProfileEditorRequest request_;
    Actions actions_;
    std::shared_ptr<BundledPageHost> page_;
};

} // namespace nuvlo
