#include "Support/ProcFileReader.h"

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
