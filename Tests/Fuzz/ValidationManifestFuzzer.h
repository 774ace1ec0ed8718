// The validation manifest a --validation-session argument names: read, decoded and checked as the
// entry point does. The input is the file's text; "@HOME@" in it stands for the fuzzer's private
// home, so a corpus entry names a real session folder wherever it runs.
#pragma once

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"

namespace nuvlo::fuzz {

class ValidationManifestFuzzer {
public:
    ValidationManifestFuzzer();
    void run(Input input);

private:
    FuzzEnvironment env;
};

} // namespace nuvlo::fuzz
