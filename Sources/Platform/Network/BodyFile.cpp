#include "Platform/Network/BodyFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {

namespace {

constexpr std::size_t kBodyFileReadChunk = 64 * 1024;

NetworkError unreadable(const std::string& path, int error)
{
    return NetworkError(NetworkFailure::bodyUnreadable, "Failed to read " + path + ": " + std::strerror(error));
}

} // namespace

std::string readWholeBodyFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw unreadable(path, errno);
    std::string bytes;
    int error = 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    std::vector<char> chunk(kBodyFileReadChunk);
    while (!error) {
        auto n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0)
            break;
        if (n > 0)
            bytes.append(chunk.data(), std::size_t(n));
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error)
        throw unreadable(path, error);
    return bytes;
}

} // namespace nuvlo::net
