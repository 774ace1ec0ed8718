#include "Support/ReservedLoopbackPort.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nuvlo::testing {

namespace {

int reservedLoopbackSocket(bool listenable)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && (!listenable || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0)
        && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    throw std::runtime_error("no loopback port to reserve");
}

std::uint16_t boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the reserved port has no name");
    return ntohs(address.sin_port);
}

} // namespace

ReservedLoopbackPort::ReservedLoopbackPort(bool listenable)
    : socket_(reservedLoopbackSocket(listenable))
    , port_(boundPort(socket_))
{
}

ReservedLoopbackPort::~ReservedLoopbackPort() { ::close(socket_); }

} // namespace nuvlo::testing
