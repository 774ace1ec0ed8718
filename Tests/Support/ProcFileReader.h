// Reads small /proc files through descriptors kept open between reads: a settling test looks at
// every thread's files thousands of times, and opening them each time was most of its cost.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

namespace nuvlo::testing {

class ProcFileReader {
public:
    ProcFileReader() = default;
    ProcFileReader(const ProcFileReader&) = delete;
    ProcFileReader& operator=(const ProcFileReader&) = delete;
    ~ProcFileReader();

    // The file's whole text, or empty when it cannot be read (its task has gone).
    std::string read(const std::filesystem::path& path);
    // Of a task folder (/proc/<pid>/task/<tid>): its name; its state letter ('X' once gone); how
    // often it has been switched in; the processes it started.
    std::string nameOf(const std::filesystem::path& task);
    char stateOf(const std::filesystem::path& task);
    unsigned long long switchesOf(const std::filesystem::path& task);
    std::vector<pid_t> childrenOf(const std::filesystem::path& task);
    // Closes the files not read since the last call, those of tasks that have gone.
    void forgetUnread();

private:
    struct Kept {
        int fd = -1;
        bool read = false;
    };
    static bool readAll(int fd, std::string& text);

    std::unordered_map<std::string, Kept> files_;
};

} // namespace nuvlo::testing
