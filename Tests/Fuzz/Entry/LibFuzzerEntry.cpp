// libFuzzer's entry point for one target, chosen by the build (NUVLO_FUZZER, NUVLO_FUZZER_HEADER).
#include <cstddef>
#include <cstdint>

#include NUVLO_FUZZER_HEADER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once and kept for the process: building the runtime and platform per input would
    // measure nothing but that.
    static auto* fuzzer = new nuvlo::fuzz::NUVLO_FUZZER();
    fuzzer->run({data, size});
    return 0;
}
