// What a web view asks its navigation delegate before a navigation starts: what started it, where
// it goes and in which frame, and whether it may go ahead.
#pragma once

#include <functional>
#include <string>

namespace nuvlo::platform {

struct NavigationAction {
    enum class Type { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };
    // The frame the navigation loads in: the page's main frame, one of its sub-frames, or a new
    // window (none).
    enum class TargetFrame { main, sub, none };

    Type type = Type::other;
    std::string url;
    TargetFrame targetFrame = TargetFrame::main;
};

enum class NavigationPolicy { allow, cancel };

// Without a decider every navigation is allowed.
using NavigationPolicyDecider = std::function<NavigationPolicy(const NavigationAction&)>;

// A page asks for a new window (a link with a target, window.open); the web view never makes one
// itself, so the handler decides what, if anything, opens instead.
using NewWindowRequestHandler = std::function<void(const NavigationAction&)>;

} // namespace nuvlo::platform
