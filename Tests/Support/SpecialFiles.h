// Things that are no regular file, put where a test expects one: a FIFO (opening it for reading
// blocks), a folder, and a link to a device that reads without end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nuvlo::testing {

struct SpecialFile {
    std::string kind;  // as the checked read names it: "a FIFO", "a folder", "a character device"
    std::function<void(const std::filesystem::path&)> make;
};

std::vector<SpecialFile> specialFiles();

} // namespace nuvlo::testing
