// The system's in-process script interpreter: runs a script's text and answers with the result's
// text, the error dictionary the script failed with, or neither; or that no script could be made
// of the text, so nothing ran.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo::platform {

struct ScriptResult {
    // The result's string value, when it has one.
    std::optional<std::string> text{};
    // Set when the script failed; then there is no text.
    std::optional<boost::json::object> error{};
    // The result's Boolean value, when it has one.
    std::optional<bool> boolean{};
    // No script could be made of the source; then there is nothing else.
    bool notBuilt = false;
    bool operator==(const ScriptResult&) const = default;
};

class ScriptInterpreter {
public:
    virtual ~ScriptInterpreter() = default;

    // Blocks the calling thread until the script is done.
    virtual ScriptResult run(const std::string& source) = 0;
};

} // namespace nuvlo::platform
