#include "App/Runtime/ClientProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Support/ProcessWaiting.h"

namespace nuvlo::testing {

namespace {

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(count));
    return text;
}

} // namespace

std::filesystem::path ClientProcess::executable()
{
    return std::filesystem::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents/MacOS/NuvloClient";
}

ClientProcess::ClientProcess(const std::vector<std::string>& options, const std::filesystem::path& home,
                             bool readsError, const std::optional<std::filesystem::path>& workingDirectory)
{
    int output[2];
    int error[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes");
    if (!readsError) {
        ::close(error[0]);
        error[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    if (workingDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory->c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // SIGPIPE as a fresh process has it, whatever the test runner does with it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::string program = executable().string();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Only HOME, and the sanitizer options of a sanitizer build, so the client runs as the tests do.
    std::vector<std::string> variables{"HOME=" + home.string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            variables.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    ::close(error[1]);
    outputFd_ = output[0];
    errorFd_ = error[0];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

ClientProcess::~ClientProcess()
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(outputFd_);
    if (errorFd_ >= 0)
        ::close(errorFd_);
}

bool ClientProcess::waitUntilRunning(std::chrono::seconds bound)
{
    return eventually([this] { return waitsInEventLoop(pid_); }, bound);
}

void ClientProcess::send(int signal) { ::kill(pid_, signal); }

std::optional<ClientProcess::Exit> ClientProcess::waitForExit(std::chrono::milliseconds bound)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // The pipes hold what the process wrote; nothing else has their write ends.
    return Exit{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(outputFd_),
                errorFd_ >= 0 ? readAll(errorFd_) : std::string()};
}

} // namespace nuvlo::testing
