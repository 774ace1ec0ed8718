// The JSON parser and every wire record: the first byte picks the record, the rest is the text.
// Text that parses must write and read back to the same value; a record that decodes must encode
// and decode back to itself.
#pragma once

#include "Fuzz/FuzzInput.h"

namespace nuvlo::fuzz {

class JSONRecordsFuzzer {
public:
    void run(Input input);
};

} // namespace nuvlo::fuzz
