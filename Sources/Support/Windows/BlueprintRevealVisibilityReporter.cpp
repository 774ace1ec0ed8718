#include "Support/Windows/BlueprintRevealVisibilityReporter.h"

#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/PageFunctionCalls.h"

namespace nuvlo {

namespace {

// Identifies the reporter among the window's associated objects.
const char kReporterKey = 0;

constexpr std::string_view kDispatchVisibility =
    "(function (detail) { window.dispatchEvent(new CustomEvent(\"nuvlo-window-visibility\", { detail: detail })); })";

void collect(const std::shared_ptr<platform::View>& view, std::vector<std::shared_ptr<platform::WebView>>& found)
{
    if (auto webView = std::dynamic_pointer_cast<platform::WebView>(view))
        found.push_back(std::move(webView));
    for (const auto& subview : view->subviews())
        collect(subview, found);
}

} // namespace

void BlueprintRevealVisibilityReporter::attach(const std::shared_ptr<platform::Window>& window)
{
    if (!installedReporter(*window))
        window->setAssociatedObject(&kReporterKey, std::make_shared<BlueprintRevealVisibilityReporter>(window));
}

std::shared_ptr<BlueprintRevealVisibilityReporter> BlueprintRevealVisibilityReporter::installedReporter(
    const platform::Window& window)
{
    return std::static_pointer_cast<BlueprintRevealVisibilityReporter>(window.associatedObject(&kReporterKey));
}

std::vector<std::shared_ptr<platform::WebView>> BlueprintRevealVisibilityReporter::webViews(
    const std::shared_ptr<platform::View>& view)
{
    std::vector<std::shared_ptr<platform::WebView>> found;
    if (view)
        collect(view, found);
    return found;
}

BlueprintRevealVisibilityReporter::BlueprintRevealVisibilityReporter(const std::shared_ptr<platform::Window>& window)
    : window_(window)
{
    // Both tokens go with the reporter, which the window keeps.
    windowEvents_ = window->observe([this](platform::WindowEvent event) {
        if (event == platform::WindowEvent::didMiniaturize || event == platform::WindowEvent::didDeminiaturize ||
            event == platform::WindowEvent::didChangeOcclusionState)
            reevaluate();
    });
    applicationHidden_ = platform::environment().application->observeHidden([this](bool) { reevaluate(); });
}

void BlueprintRevealVisibilityReporter::reevaluate()
{
    auto window = window_.lock();
    // A closed window's page hears nothing, whoever still holds the window.
    if (!window || window->isClosed())
        return;
    const bool visible = window->isVisible() && !window->isMiniaturized();
    if (visible == lastReportedVisible_)
        return;
    lastReportedVisible_ = visible;
    const boost::json::object payload{{"visible", visible},
                                      {"blueprintReveal", AestheticSystem::user().blueprintReveal}};
    for (const auto& webView : webViews(window->contentView()))
        callNuvloEventHandler(webView, kDispatchVisibility, payload);
}

} // namespace nuvlo
