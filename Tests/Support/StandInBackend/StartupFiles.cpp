#include "Support/StandInBackend/StartupFiles.h"

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Written beside the target and renamed over it, so a reader never sees a half-written file.
void replaceFile(const fs::path& target, const std::string& contents, mode_t mode)
{
    const fs::path temporary = target.string() + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        fail("cannot create " + temporary.string());
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t written = 0; ok && written < contents.size();) {
        auto n = ::write(fd, contents.data() + written, contents.size() - written);
        ok = n > 0 || (n < 0 && errno == EINTR);
        written += n > 0 ? std::size_t(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail("cannot write " + target.string());
    }
}

} // namespace

std::string randomToken()
{
    std::array<unsigned char, 32> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        fail("no random bytes");
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

fs::path writeCredentialsFile(const fs::path& home)
{
    const fs::path folder = home / ".nuvlo" / "runtime";
    fs::create_directories(folder);
    fs::permissions(home / ".nuvlo", fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all);
    std::string hostToken = randomToken();
    std::string webviewToken = randomToken();
    while (webviewToken == hostToken)
        webviewToken = randomToken();
    const fs::path file = folder / "backend_credentials.json";
    replaceFile(file, R"({"version":1,"host_token":")" + hostToken + R"(","webview_token":")" + webviewToken + "\"}\n",
                0600);
    return file;
}

fs::path writePortFile(const fs::path& folder, std::uint16_t port)
{
    fs::create_directories(folder);
    const fs::path file = folder / "server_port";
    replaceFile(file, std::to_string(port) + "\n", 0644);
    return file;
}

} // namespace nuvlo::testing
