// The receiving end of the get-URL Apple event: browsers and the system hand the application its
// own callback URLs this way. The URL is taken from the event's direct object and opened; every
// log line shows it without its query or fragment. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Application.h"

namespace nuvlo {

struct GetURLEventHandler {
    static constexpr const char* eventClass = "GURL";
    static constexpr const char* eventID = "GURL";

    using OpenURLs = std::function<void(const std::vector<std::string>& urls)>;

    // Registers the handler for the get-URL event in the normal profile, with its two log lines;
    // a validation session registers nothing, so callback URLs sent by Apple event never arrive.
    static void registerInNormalProfile(platform::Application& application, OpenURLs open);

    // Opens the event's URL through `open`, as a list of one; an event without a usable URL is
    // logged and dropped.
    static void handleGetURLEvent(const platform::AppleEvent& event, const OpenURLs& open);
};

} // namespace nuvlo
