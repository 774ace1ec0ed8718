// The backend's event socket: text frames (decoded, routed by their type into every handler) on
// a service of their own, which is not connected, so whatever a handler sends is dropped, over
// the process's client, whose backend port refuses connections, so every request fails fast.
// With an odd first byte the rest is a native command's message for the command parser alone.
// With a first byte of 2 modulo 4, the value of every secret key of the frame (also in JSON that
// a string holds) is a canary in one of several shapes, and the frame goes as it is, encoded
// twice, cut short or long: the canary never reaches a log line, the system log or standard
// output.
#pragma once

#include <string>
#include <vector>

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/ReservedLoopbackPort.h"

namespace nuvlo::fuzz {

class EventSocketFuzzer {
public:
    EventSocketFuzzer();
    void run(Input input);

private:
    void requireNoCanaryShows();

    FuzzEnvironment env;
    testing::ReservedLoopbackPort backendPort;
    std::vector<std::string> logLines;
    runtime::Subscription logTap;
};

} // namespace nuvlo::fuzz
