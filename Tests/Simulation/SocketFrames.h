// The backend's event socket as the simulator speaks it: a frame for every kind the client's
// dispatcher routes, under the field it routes that kind on, with the payload its handler reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

namespace nuvlo::simulation {

class SimulatedClient;

struct SocketKind {
    // "event_type" or "type", or "verb" for a native command's verb.
    std::string field;
    std::string name;
    auto operator<=>(const SocketKind&) const = default;
};
// Every kind the frames below are sent as.
std::vector<SocketKind> socketKindsSent();

// A frame of a kind the step's number picks, whole, or with one of its values mutated (null, of
// another type, oversized or gone) or garbled past reading.
std::string socketFrame(SimulatedClient& client, std::uint32_t argument, bool mutated);

// The payload of the `variant`th frame of `kind` in the table above, its ids picked by the step's
// number, for a flow that tells its own frames in order; and sending one as the backend does.
boost::json::object socketPayload(SimulatedClient& client, std::string_view kind, std::size_t variant, std::uint32_t argument);
std::string sendSocketFrame(SimulatedClient& client, const boost::json::object& payload);

} // namespace nuvlo::simulation
