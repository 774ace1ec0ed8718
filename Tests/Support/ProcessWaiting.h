// For tests that start other processes: those act on their own, so the test waits in real time,
// with a bound, and reads the files they write.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace nuvlo::testing {

// The whole file, or "" when it cannot be read (yet).
std::string fileContents(const std::filesystem::path& path);

// True once `done` holds; false when `bound` of real time passed first.
bool eventually(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30));

} // namespace nuvlo::testing
