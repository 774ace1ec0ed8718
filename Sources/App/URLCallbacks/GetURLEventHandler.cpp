#include "App/URLCallbacks/GetURLEventHandler.h"

#include <optional>

#include <boost/url/parse.hpp>

#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"
#include "Support/RunProfileValues.h"

namespace nuvlo {

namespace {

constexpr std::string_view logContext = "AppDelegate";

platform::SystemLogger systemLog()
{
    auto& environment = platform::environment();
    return platform::SystemLogger(environment.systemLog,
                                  environment.mainBundle ? environment.mainBundle->bundleIdentifier().value_or("com.nuvlo.client")
                                                         : "com.nuvlo.client",
                                  "AppDelegate");
}

std::optional<std::string> extractedURL(const platform::AppleEvent& event)
{
    if (!event.directObject || !event.directObject->is_string())
        return std::nullopt;
    std::string text(event.directObject->as_string());
    if (!boost::urls::parse_uri(text))
        return std::nullopt;
    return text;
}

} // namespace

void GetURLEventHandler::registerInNormalProfile(platform::Application& application, OpenURLs open)
{
    if (RunProfileValues::current().isValidation)
        return;
    const auto log = systemLog();
    log.notice("🚨🚨🚨 AppDelegate.init() CALLED - REGISTERING URL HANDLER");
    application.setAppleEventHandler(eventClass, eventID, [open = std::move(open)](const platform::AppleEvent& event) {
        handleGetURLEvent(event, open);
    });
    log.notice("🚨🚨🚨 URL event handler REGISTERED successfully");
}

void GetURLEventHandler::handleGetURLEvent(const platform::AppleEvent& event, const OpenURLs& open)
{
    const auto log = systemLog();
    log.notice("🚨🚨🚨 handleGetURLEvent CALLED");
    DevLogger::shared().info("🚨 handleGetURLEvent called", logContext);
    const auto url = extractedURL(event);
    if (!url) {
        log.error("🚨🚨🚨 FAILED TO EXTRACT URL from AppleEvent");
        DevLogger::shared().error("Failed to extract URL from AppleEvent", logContext);
        return;
    }
    const auto shown = LogRedactor::url(*url);
    log.notice("🚨🚨🚨 Extracted URL: " + shown);
    DevLogger::shared().info("🚨 Extracted URL from AppleEvent: " + shown, logContext);
    if (open)
        open({*url});
}

} // namespace nuvlo
