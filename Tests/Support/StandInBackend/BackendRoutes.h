// The routes the backend answers at start-up, for the stand-in run as a program and for tests
// of the start-up path. Settings are kept in memory, one JSON document per path.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

struct RecordedRequest;

class BackendRoutes {
public:
    explicit BackendRoutes(std::function<void()> onShutdown);

    // Nothing when the request is for no backend route.
    std::optional<ScriptedAnswer> answer(const RecordedRequest& request);

private:
    ScriptedAnswer settings(const RecordedRequest& request);

    std::function<void()> onShutdown_;
    std::mutex mutex_;
    std::map<std::string, std::string> settings_;
};

} // namespace nuvlo::testing
