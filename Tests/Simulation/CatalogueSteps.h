// What the catalogue's events share: finding what a person can reach and acting on it as a page or
// the backend would. Every area's events use these, so each door is reached the one way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/Headless/HeadlessWebView.h"
#include "Simulation/SimulatedClient.h"

namespace nuvlo::simulation {

template <class T>
const T& pickOf(const std::vector<T>& from, std::uint32_t argument)
{
    return from[argument % from.size()];
}

// The windows a person can reach: on screen or in the Dock.
std::vector<std::shared_ptr<platform::Window>> reachableWindows(SimulatedClient& client);
std::string windowName(const platform::Window& window);
// The pages of reachable windows, with their main-frame URL.
std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> reachablePages(SimulatedClient& client);
// A reachable page of that asset folder; when there is none, the status-menu item that shows it
// is chosen first.
std::shared_ptr<platform::headless::HeadlessWebView> pageOf(SimulatedClient& client, std::string_view folder,
                                                            std::string_view menuItem);
// Posts `body` to every handler of `page`, as its main frame would.
void postFromPage(platform::headless::HeadlessWebView& page, const boost::json::object& body);
// Posts `body` from a reachable page's main frame to each of its handlers: the one that speaks
// the message acts, the others ignore it. `body` sees the page's name.
std::string postToPage(SimulatedClient& client, std::uint32_t argument,
                       const std::function<boost::json::value(const std::string&)>& body, int times = 1);
// The next answer of a route the client used misbehaves; the ones after are the usual.
std::string misbehave(SimulatedClient& client, std::uint32_t argument, const std::string& how,
                      const std::function<testing::ScriptedAnswer(const SimulatedClient::Route&)>& answerFor);

// Buffers of the microphone's ramp to every engine that taps it, as the core's microphone event
// gives them (so the backups' rule knows each sample).
std::string microphoneAudio(SimulatedClient& client, std::uint32_t argument);

} // namespace nuvlo::simulation
