// Signpost events of the system log: named points in time, for timing tools, under one subsystem
// and category.
#pragma once

#include <optional>
#include <string>

namespace nuvlo::platform {

struct SignpostEvent {
    std::string subsystem;
    std::string category;
    std::string name;
    // Public (not redacted) when present.
    std::optional<std::string> message;

    bool operator==(const SignpostEvent&) const = default;
};

class Signposts {
public:
    virtual ~Signposts() = default;
    // Whether a timing tool listens to this subsystem and category; events are emitted only then.
    virtual bool isEnabled(const std::string& subsystem, const std::string& category) const = 0;
    // Callable from any thread.
    virtual void emit(SignpostEvent event) = 0;
};

} // namespace nuvlo::platform
