#include "Support/SpecialFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nuvlo::testing {

std::vector<SpecialFile> specialFiles()
{
    namespace fs = std::filesystem;
    return {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }},
        {"a folder", [](const fs::path& path) { fs::create_directories(path); }},
        {"a character device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
    };
}

} // namespace nuvlo::testing
