#include "Support/Images/MemoryPeak.h"

#include <fstream>
#include <string>

#include <sys/mman.h>

#include <gtest/gtest.h>

namespace nuvlo::testing {

namespace {

std::int64_t statusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key))
            return std::stoll(line.substr(key.size()));
    return -1;
}

} // namespace

// The kernel keeps the reserved peak since the process started, so the gap to what is reserved now
// is first taken up by a mapping that holds no memory: any growth during `work` then raises the peak.
PeakMiB peakMiBDuring(const std::function<void()>& work)
{
    const auto gap = std::size_t(statusKilobytes("VmPeak:") - statusKilobytes("VmSize:")) * 1024;
    void* filler = gap ? mmap(nullptr, gap, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) : MAP_FAILED;
    EXPECT_TRUE(gap == 0 || filler != MAP_FAILED) << "the reserved peak cannot be measured";
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto heldBefore = statusKilobytes("VmHWM:");
    const auto reservedBefore = statusKilobytes("VmPeak:");
    work();
    const PeakMiB peak{(statusKilobytes("VmHWM:") - heldBefore) / 1024, (statusKilobytes("VmPeak:") - reservedBefore) / 1024};
    if (filler != MAP_FAILED)
        munmap(filler, gap);
    return peak;
}

} // namespace nuvlo::testing
