// The backend's event socket as the simulator speaks it: a frame for every kind the client's
// dispatcher routes, under the field it routes that kind on, with the payload its handler reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

} // namespace nuvlo::simulation
