// The backend's event socket: text frames (decoded, routed by their type into every handler) on
// a service of their own, which is not connected, so whatever a handler sends is dropped, over
// the process's client, whose backend port refuses connections, so every request fails fast.
// With an odd first byte the rest is a native command's message for the command parser alone.
#pragma once

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"
#include "Support/ReservedLoopbackPort.h"

namespace nuvlo::fuzz {

class EventSocketFuzzer {
public:
    EventSocketFuzzer();
    void run(Input input);

private:
    FuzzEnvironment env;
    testing::ReservedLoopbackPort backendPort;
};

} // namespace nuvlo::fuzz
