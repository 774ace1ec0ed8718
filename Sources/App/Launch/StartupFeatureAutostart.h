// Starting a feature that the user set to start at launch (meeting detection, activity capture):
// up to 13 attempts with growing waits between them, each failure logged, and the status item
// refreshed at the end in every case so that it shows the real state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class APIClient;

struct StartupFeatureAutostart {
    // Twelve waits: 13 attempts in all, the wait after attempt k being entry k.
    static const std::vector<runtime::Duration> defaultRetryDelays;

    struct Feature {
        std::string label;
        // Each fails the attempt by throwing.
        std::function<boost::asio::awaitable<bool>()> isSetToStartAtLaunch;
        std::function<boost::asio::awaitable<bool>()> isRunning;
        std::function<boost::asio::awaitable<void>()> start;
        // Runs at the end whatever happened; may be empty.
        std::function<boost::asio::awaitable<void>()> refreshStatusItem;
    };

    static Feature meetingDetection(APIClient& api, std::function<boost::asio::awaitable<void>()> refreshStatusItem);
    static Feature activityCapture(APIClient& api, std::function<boost::asio::awaitable<void>()> refreshStatusItem);

    // Ends when the feature runs, is not set to start, the attempts are used up, the task is
    // cancelled or the backend is shutting down.
    static boost::asio::awaitable<void> run(Feature feature,
                                            std::vector<runtime::Duration> retryDelays = defaultRetryDelays);
};

} // namespace nuvlo
