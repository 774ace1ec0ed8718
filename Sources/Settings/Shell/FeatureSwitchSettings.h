// The settings of a backend feature with one enabled switch, as the Home pane shares them with the
// feature's own pane: the settings, the switch and a status text naming the feature. No
// operation fails to its caller. Main thread only.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"

namespace nuvlo {

class APIClient;

template <class Data>
class FeatureSwitchSettings {
public:
    std::optional<Data> settings;
    bool enabled = false;
    // Callers clear it before an update and read it after.
    std::optional<std::string> statusMessage;

protected:
    FeatureSwitchSettings(APIClient& client, std::string featureName)
        : client_(client)
        , featureName_(std::move(featureName))
    {
    }

    // `read` answers the stored settings; a failure only sets the status text.
    boost::asio::awaitable<void> loadWith(boost::asio::awaitable<Data> read)
    {
        auto loading = loadedWith(std::move(read));
        co_await std::move(loading);
    }
    // The same, answering whether the settings were read.
    boost::asio::awaitable<bool> loadedWith(boost::asio::awaitable<Data> read)
    {
        std::exception_ptr failure;
        try {
            settings = co_await std::move(read);
            enabled = settings->enabled;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            statusMessage = "Error loading " + featureName_ + " settings: " + runtime::describeFailure(failure, "Unknown error");
        co_return !failure;
    }

    // Shows `value` at once; `write` answers the settings as stored, and a refusal puts the old
    // value back.
    boost::asio::awaitable<void> updateEnabledWith(bool value, boost::asio::awaitable<Data> write)
    {
        const bool previous = enabled;
        enabled = value;
        std::exception_ptr failure;
        try {
            settings = co_await std::move(write);
            enabled = settings->enabled;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            enabled = previous;
            // A cancelled write was not refused: it says nothing.
            if (!runtime::isCancellation(failure))
                statusMessage = "Error updating " + featureName_ + ": " + runtime::describeFailure(failure, "Unknown error");
        } else {
            statusMessage = featureName_ + (value ? " enabled." : " disabled.");
        }
    }

    APIClient& client_;

private:
    std::string featureName_;
};

} // namespace nuvlo
