// The JSON parser and every wire record: the first byte picks the record, the rest is the text.
// Text that parses must write and read back to the same value; a record that decodes must encode
// and decode back to itself, and is then handed to what the client turns its numbers into: the
// appearance payloads, the device flow's waits, a meeting's part indexes and transcript lines.
#pragma once

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"

namespace nuvlo::fuzz {

class JSONRecordsFuzzer {
public:
    void run(Input input);

private:
    // The platform the appearance payloads read colours through and the clock waits start from.
    FuzzEnvironment env;
};

} // namespace nuvlo::fuzz
