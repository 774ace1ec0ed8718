// The output history's only state: why the last resume of a past output failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/AssistantSessionSettings.h"
#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class APIClient;

class AssistantOutputHistoryViewModel {
public:
    static constexpr const char* legacyOutputMessage = "Legacy outputs can no longer be resumed.";
    static constexpr const char* resumeFailedMessage = "Failed to resume output";

    // Talks to `client`, the shared one when none is given.
    explicit AssistantOutputHistoryViewModel(APIClient* client = nullptr)
        : client_(client)
    {
    }

    runtime::Observable<std::optional<std::string>> errorMessage;
    APIClient& api() const;

    // Rebuilds the output's backend session and reopens the writing assistant refining it; a
    // failure lands in errorMessage.
    boost::asio::awaitable<void> resumeRefinement(std::int64_t id, std::string outputType, AssistantSessionRefinementInput input);

private:
    APIClient* client_;
};

} // namespace nuvlo
