// What a fresh installation's backend answers besides its start-up routes: the settings records
// the launch and the status item read, and the idle statuses they ask for. For the program that
// `make run` starts; tests seed and script their own.
#pragma once

namespace nuvlo::testing {

class StandInBackend;

void serveFirstRun(StandInBackend& backend);

} // namespace nuvlo::testing
