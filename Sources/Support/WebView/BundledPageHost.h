// A web view that shows one page of the application's bundled assets and talks to it through one
// script-message handler. Messages are acted on only from the main frame of a page inside that
// page's asset folder, each in a task of its own on the main thread; calls into the page are not
// awaited. The windows whose content is such a page build their bridges on it. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/Runtime/TaskScope.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class BundledPageHost : public std::enable_shared_from_this<BundledPageHost> {
public:
    struct Page {
        std::string handlerName;
        // Inside the resources folder, and the page inside it.
        std::string assetFolderName;
        std::string pagePath;
        // Runs on the configuration before the web view is made: the host's own scripts, handlers
        // and data store.
        std::function<void(platform::WebViewConfiguration&)> configure{};
    };
    using ResourcesURLProvider = std::function<std::optional<std::filesystem::path>()>;
    using MessageHandler = std::function<void(const boost::json::value& body)>;
    using NavigationHandler = std::function<void(const platform::NavigationResult& result)>;

    // A clear web view from `options`, with `onMessage` on the page's handler and `onNavigation`
    // for every navigation result.
    static std::shared_ptr<BundledPageHost> make(Page page, const NuvloWebViewConfigurationFactory::Options& options,
                                                 MessageHandler onMessage, NavigationHandler onNavigation);
    // The same for a bridge with handleMessage(body) and handleNavigation(result), held weakly.
    template <class Bridge>
    static std::shared_ptr<BundledPageHost> make(Page page, const NuvloWebViewConfigurationFactory::Options& options,
                                                 const std::shared_ptr<Bridge>& bridge)
    {
        std::weak_ptr<Bridge> weak = bridge;
        return make(
            std::move(page), options,
            [weak](const boost::json::value& body) {
                if (auto self = weak.lock())
                    self->handleMessage(body);
            },
            [weak](const platform::NavigationResult& result) {
                if (auto self = weak.lock())
                    self->handleNavigation(result);
            });
    }
    ~BundledPageHost();

    const std::shared_ptr<platform::WebView>& webView() const;
    // Files dropped onto the view natively, by path.
    void setOnFilesDropped(std::function<void(const std::vector<std::string>& paths)> onFilesDropped);
    // Where the asset folder lies; by default the main bundle's resource folder.
    ResourcesURLProvider resourcesURLProvider;

    // Loads the page by file URL with read access to its asset folder; false, loading nothing,
    // when there is no resources folder or no page file.
    bool loadPage();
    // loadPage(), logging "<logPrefix>HTML file not found at <page>" under `logContext` when the
    // resources folder lacks the page.
    bool loadPageOrLogAbsence(std::string_view logPrefix, std::string_view logContext);
    // The page file inside the asset folder; none without a resources folder.
    std::optional<std::filesystem::path> pageFile() const;
    // `function(argument)`; nothing when the argument has no JSON form.
    void callJavaScript(std::string_view function, const boost::json::object& argument);
    // `pageObject.onThemeChanged(<payload>.theme, <payload>.fonts)` with the current theme and fonts.
    void sendThemeChanged(std::string_view pageObject);
    // The same for a page configured through the global `window.<configGlobal>`: its theme and
    // fonts are replaced, and `window.<pageObject>.onThemeChanged` is called only if the page has it.
    void sendThemeToConfiguration(std::string_view configGlobal, std::string_view pageObject);
    // "window.<global> = <JSON of value>;", "{}" in place of a value without a JSON form.
    static std::string globalAssignment(std::string_view global, const boost::json::object& value);
    // A page's `configure` that sets `window.<global>` before the page's own scripts, in the main frame.
    static std::function<void(platform::WebViewConfiguration&)> settingGlobal(std::string_view global,
                                                                              const boost::json::object& value);
    void evaluate(std::string script);
    // Takes the handler and the navigation handler off the web view; no page is trusted after.
    void detach();

private:
    BundledPageHost(Page page, std::shared_ptr<FirstClickWebView> webView);

    void receive(const platform::ScriptMessage& message);
    bool isFromPage(const platform::ScriptMessage& message) const;

    Page page_;
    std::shared_ptr<FirstClickWebView> webView_;
    MessageHandler onMessage_;
    runtime::TaskScope tasks_{"BundledPageHost"};
};

} // namespace nuvlo
