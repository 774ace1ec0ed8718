#include "Support/ProcFileReader.h"

#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace nuvlo::testing {

ProcFileReader::~ProcFileReader()
{
    for (const auto& [path, kept] : files_)
        ::close(kept.fd);
}

// From the start each time: the kernel writes a /proc file afresh for a read at offset 0.
bool ProcFileReader::readAll(int fd, std::string& text)
{
    text.clear();
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, std::size_t(got));
        offset += got;
    }
}

std::string ProcFileReader::read(const std::filesystem::path& path)
{
    std::string text;
    auto kept = files_.find(path.native());
    if (kept != files_.end()) {
        kept->second.read = true;
        if (readAll(kept->second.fd, text))
            return text;
        // Its task has gone; a new task may have taken the same id.
        ::close(kept->second.fd);
        files_.erase(kept);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    files_[path.native()] = {fd, true};
    if (!readAll(fd, text))
        text.clear();
    return text;
}

std::string ProcFileReader::nameOf(const std::filesystem::path& task)
{
    auto name = read(task / "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// The state letter of a task, from its stat line (the name in parentheses may hold spaces).
char ProcFileReader::stateOf(const std::filesystem::path& task)
{
    const auto stat = read(task / "stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
}

// How often the task has been switched in: the third field of its scheduler statistics, which
// the kernel writes far more cheaply than the status file's context-switch counts.
unsigned long long ProcFileReader::switchesOf(const std::filesystem::path& task)
{
    std::istringstream fields(read(task / "schedstat"));
    unsigned long long onCpu = 0, waiting = 0, runs = 0;
    fields >> onCpu >> waiting >> runs;
    return runs;
}

std::vector<pid_t> ProcFileReader::childrenOf(const std::filesystem::path& task)
{
    std::istringstream list(read(task / "children"));
    std::vector<pid_t> children;
    for (pid_t child; list >> child;)
        children.push_back(child);
    return children;
}

void ProcFileReader::forgetUnread()
{
    for (auto kept = files_.begin(); kept != files_.end();) {
        if (kept->second.read) {
            kept->second.read = false;
            ++kept;
        } else {
            ::close(kept->second.fd);
            kept = files_.erase(kept);
        }
    }
}

} // namespace nuvlo::testing
