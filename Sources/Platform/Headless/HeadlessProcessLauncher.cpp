#include "Platform/Headless/HeadlessProcessLauncher.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Headless/OneShot.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/RunOn.h"

extern char** environ;

namespace nuvlo::platform::headless {

namespace {

namespace asio = boost::asio;
using asio::posix::stream_descriptor;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : fd_(fd)
    {
    }
    UniqueFd(UniqueFd&& other) noexcept
        : fd_(other.release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

std::system_error lastError(const std::string& what) { return {errno, std::generic_category(), what}; }

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Close-on-exec, so a pipe meant for one child never leaks into another started meanwhile.
Pipe makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw lastError("pipe2");
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

ExitStatus decode(int status)
{
    if (WIFSIGNALED(status))
        return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

struct State {
    pid_t pid = 0;
    std::mutex mutex;
    UniqueFd standardOutput;
    UniqueFd standardError;
    bool collecting = false;
    OneShot<ExitStatus> exit;
};

void reportEscaped(std::exception_ptr error)
{
    if (!error || !runtime::Runtime::isInstalled())
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        runtime::Runtime::current().reportFailure("process", e.what());
    }
}

// The pid file descriptor becomes readable once the child has exited; it is then reaped here.
asio::awaitable<void> watchExit(std::shared_ptr<State> state, int pidfd)
{
    stream_descriptor descriptor(co_await asio::this_coro::executor, pidfd);
    auto [error] = co_await descriptor.async_wait(stream_descriptor::wait_read, asio::as_tuple(asio::use_awaitable));
    if (error)
        co_return;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(state->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == state->pid)
        state->exit.set(decode(status));
}

// The start of one stream, up to its limit; the rest is only counted as cut.
struct KeptStream {
    std::string& bytes;
    std::size_t limit;
    bool& cut;

    void keep(const char* data, std::size_t size)
    {
        const auto room = limit - bytes.size();
        bytes.append(data, std::min(size, room));
        cut = cut || size > room;
    }
};

// Reads until the pipe closes, keeping what fits when `into` is given: the child never waits on
// a full pipe, whatever it writes.
asio::awaitable<void> drain(stream_descriptor& descriptor, KeptStream* into)
{
    // A whole pipe's worth per read.
    std::array<char, 65536> buffer;
    while (true) {
        auto [error, size] = co_await descriptor.async_read_some(asio::buffer(buffer),
                                                                 asio::as_tuple(asio::use_awaitable));
        if (into)
            into->keep(buffer.data(), size);
        if (error)
            co_return;
    }
}

// A descendant that still holds the pipe after collection stopped would die of SIGPIPE on its
// next write if our end closed, so what it writes is read and dropped until it closes the pipe.
asio::awaitable<void> discardUntilClosed(stream_descriptor descriptor)
{
    co_await drain(descriptor, nullptr);
}

asio::awaitable<void> graceAfterExit(std::shared_ptr<State> state, runtime::Duration grace)
{
    co_await state->exit.wait();
    auto& clock = runtime::Runtime::current().clock();
    co_await runtime::asyncWaitUntil(clock, runtime::deadlineAfter(clock.now(), grace), asio::use_awaitable);
}

struct OutputPipes {
    std::optional<stream_descriptor> out;
    std::optional<stream_descriptor> err;
};

asio::awaitable<void> drainBoth(OutputPipes& pipes, KeptStream out, KeptStream err)
{
    using namespace asio::experimental::awaitable_operators;
    if (pipes.out && pipes.err)
        co_await (drain(*pipes.out, &out) && drain(*pipes.err, &err));
    else if (pipes.out)
        co_await drain(*pipes.out, &out);
    else if (pipes.err)
        co_await drain(*pipes.err, &err);
}

asio::awaitable<ProcessOutput> collect(std::shared_ptr<State> state, runtime::Duration grace, OutputLimits limits)
{
    using namespace asio::experimental::awaitable_operators;
    auto executor = co_await asio::this_coro::executor;
    ProcessOutput output;
    OutputPipes pipes;
    {
        std::lock_guard lock(state->mutex);
        if (state->standardOutput)
            pipes.out.emplace(executor, state->standardOutput.release());
        if (state->standardError)
            pipes.err.emplace(executor, state->standardError.release());
    }
    KeptStream out{output.standardOutput, limits.standardOutput, output.standardOutputCut};
    KeptStream err{output.standardError, limits.standardError, output.standardErrorCut};
    auto reading = drainBoth(pipes, out, err);
    auto lastGrace = graceAfterExit(state, grace);
    auto finished = co_await (std::move(reading) || std::move(lastGrace));
    output.stoppedAfterExit = finished.index() == 1;
    if (output.stoppedAfterExit)
        for (auto* pipe : {&pipes.out, &pipes.err})
            if (*pipe)
                asio::co_spawn(executor, discardUntilClosed(std::move(**pipe)), reportEscaped);
    co_return output;
}

class PosixChildProcess final : public ChildProcess {
public:
    PosixChildProcess(std::shared_ptr<State> state, UniqueFd pidfd, bool endGroupWhenReleased)
        : state_(std::move(state))
        , endGroupWhenReleased_(endGroupWhenReleased)
    {
        asio::co_spawn(runtime::Runtime::current().networkExecutor(), watchExit(state_, pidfd.release()),
                       reportEscaped);
    }

    ~PosixChildProcess() override
    {
        if (endGroupWhenReleased_)
            killGroup();
    }

    int processIdentifier() const override { return state_->pid; }

    asio::awaitable<ExitStatus> waitForExit() override { co_return co_await state_->exit.wait(); }

    std::optional<ExitStatus> exitStatus() const override { return state_->exit.value(); }

    asio::awaitable<ProcessOutput> collectOutput(runtime::Duration graceAfterExit, OutputLimits limits) override
    {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->collecting)
                throw std::logic_error("the output of a process is collected once");
            state_->collecting = true;
        }
        co_return co_await runtime::runOn(runtime::Runtime::current().networkExecutor(),
                                          collect(state_, graceAfterExit, limits));
    }

    void terminateGroup() override { ::kill(-state_->pid, SIGTERM); }
    void killGroup() override { ::kill(-state_->pid, SIGKILL); }

private:
    std::shared_ptr<State> state_;
    bool endGroupWhenReleased_;
};

// Owns the posix_spawn set-up objects for one spawn.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Own process group, no blocked signals, and the signals this process handles back at default.
    // The child gets /dev/null as input (and as output when nothing reads it), the output pipes,
    // and no other descriptor of ours (no socket to the backend or listening socket, whatever its
    // close-on-exec flag). Without a descriptor of its own, error goes where output goes.
    void configure(const ProcessRequest& request, std::optional<int> outputFd, std::optional<int> errorFd)
    {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outputFd)
            posix_spawn_file_actions_adddup2(&actions, *outputFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (errorFd)
            posix_spawn_file_actions_adddup2(&actions, *errorFd, STDERR_FILENO);
        else
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (request.workingDirectory)
            posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory->c_str());
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
};

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::shared_ptr<ChildProcess> HeadlessProcessLauncher::spawn(const ProcessRequest& request)
{
    std::optional<Pipe> output;
    if (!request.discardStandardOutput)
        output = makePipe();
    std::optional<Pipe> error;
    if (!request.mergeStandardError)
        error = makePipe();

    SpawnSetup setup;
    setup.configure(request, output ? std::optional(output->write.get()) : std::nullopt,
                    error ? std::optional(error->write.get()) : std::nullopt);

    std::vector<std::string> argumentTexts{request.executable.string()};
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    auto argv = pointers(argumentTexts);
    std::vector<std::string> environmentTexts;
    if (request.environment)
        for (const auto& [name, value] : *request.environment)
            environmentTexts.push_back(name + "=" + value);
    auto envp = pointers(environmentTexts);

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, request.executable.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                     request.environment ? envp.data() : environ);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "cannot start " + request.executable.string());
    for (auto* pipe : {&output, &error})
        if (*pipe)
            (*pipe)->write.reset();

    // Through syscall(): glibc 2.36 declares pidfd_open without C linkage for C++.
    UniqueFd pidfd(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) {
        auto failure = lastError("pidfd_open");
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw failure;
    }
    auto state = std::make_shared<State>();
    state->pid = pid;
    if (output)
        state->standardOutput = std::move(output->read);
    if (error)
        state->standardError = std::move(error->read);
    return std::make_shared<PosixChildProcess>(std::move(state), std::move(pidfd), request.endGroupWhenReleased);
}

bool HeadlessProcessLauncher::processExists(int processIdentifier) const
{
    if (processIdentifier <= 0)
        return false;
    return ::kill(processIdentifier, 0) == 0 || errno == EPERM;
}

} // namespace nuvlo::platform::headless
