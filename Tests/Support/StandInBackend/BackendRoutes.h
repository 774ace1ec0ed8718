// The routes the backend answers at start-up, for the stand-in run as a program and for tests
// of the start-up path, and the settings resources as the backend keeps them: one JSON object
// per path, answered and updated in the backend's envelope. Not synchronised: the stand-in
// guards it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

struct RecordedRequest;

class BackendRoutes {
public:
    explicit BackendRoutes(std::function<void()> onShutdown);

    // Nothing when the request is for no backend route.
    std::optional<ScriptedAnswer> answer(const RecordedRequest& request);

    // Throws std::invalid_argument when `json` is no JSON object.
    void seed(const std::string& path, const std::string& json);
    std::optional<std::string> resource(const std::string& path) const;

private:
    ScriptedAnswer settings(const RecordedRequest& request);

    std::function<void()> onShutdown_;
    std::map<std::string, boost::json::object> settings_;
};

} // namespace nuvlo::testing
