// For tests that start other processes: those act on their own, so the test waits in real time,
// with a bound, and reads the files they write.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace nuvlo::testing {

// The whole file, or "" when it cannot be read (yet).
std::string fileContents(const std::filesystem::path& path);

// True once `done` holds; false when `bound` of real time passed first.
bool eventually(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30));

// True while the main thread of `process` sleeps in epoll_wait: its event loop has nothing to do,
// so a launch that blocks the main thread is over. A signal is acted on at once only then:
// ThreadSanitizer may drop one that arrives while the main thread waits outside the calls it watches.
bool waitsInEventLoop(pid_t process);

} // namespace nuvlo::testing
