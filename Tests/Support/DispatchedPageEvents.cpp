#include "Support/DispatchedPageEvents.h"

#include <string>

#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {

std::vector<boost::json::value> takeDispatchedEventDetails(platform::headless::HeadlessWebView& webView, std::string_view name)
{
    const std::string start = "window.dispatchEvent(new CustomEvent('" + std::string(name) + "', { detail: ";
    const std::string end = " }));";
    std::vector<boost::json::value> details;
    for (const auto& evaluation : webView.pendingEvaluations()) {
        const auto& script = evaluation.script;
        if (script.starts_with(start) && script.ends_with(end))
            details.push_back(json::parse(script.substr(start.size(), script.size() - start.size() - end.size())));
        webView.completeEvaluation(evaluation.identifier, nullptr);
    }
    return details;
}

} // namespace nuvlo::testing
