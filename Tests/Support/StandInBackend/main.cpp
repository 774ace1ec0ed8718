// The stand-in backend as a program: what the backend does at start-up, for the start script
// of the bundle in the build tree, `make run` and the tests of the start path.
//
//   nuvlo-standin-backend <application-support folder> [--parent-pid <pid>]
//
// It writes its credentials file under $HOME and its port file in the given folder, answers the
// start-up routes and a fresh installation's records, and ends on /shutdown, SIGTERM or SIGINT,
// or when the parent process ends (by default the process that started it; the start script
// names the application instead).
// With NUVLO_STANDIN_REQUEST_LOG set it writes a line for each /health and /shutdown it answers.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Platform/Runtime/Clock.h"
#include "Support/StandInBackend/FirstRun.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StandInBackend/StartupFiles.h"

namespace {

namespace asio = boost::asio;

constexpr std::size_t recordLimit = 256;

struct Arguments {
    std::filesystem::path appSupport;
    pid_t parent = 0;
};

bool parse(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--parent-pid" && i + 1 < argc)
            arguments.parent = pid_t(std::atoi(argv[++i]));
        else if (arguments.appSupport.empty() && !argument.empty() && argument[0] != '-')
            arguments.appSupport = argument;
        else
            return false;
    }
    return !arguments.appSupport.empty();
}

// Polls when the kernel has no process descriptors.
void pollParent(asio::steady_timer& timer, pid_t parent, asio::io_context& context)
{
    timer.expires_after(std::chrono::milliseconds(200));
    timer.async_wait([&timer, parent, &context](boost::system::error_code ec) {
        if (ec)
            return;
        if (::kill(parent, 0) != 0 && errno == ESRCH)
            context.stop();
        else
            pollParent(timer, parent, context);
    });
}

// Ends the run when `parent` ends: the death signal when it is the real parent, and a process
// descriptor that becomes readable when it exits (the real parent may be a script long gone).
void watchParent(pid_t parent, asio::io_context& context, std::unique_ptr<asio::posix::stream_descriptor>& descriptor,
                 asio::steady_timer& timer)
{
    if (parent == ::getppid()) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            std::exit(0);
    }
    int fd = int(::syscall(SYS_pidfd_open, parent, 0));
    if (fd < 0 && errno == ESRCH)
        std::exit(0);
    if (fd < 0) {
        pollParent(timer, parent, context);
        return;
    }
    descriptor = std::make_unique<asio::posix::stream_descriptor>(context, fd);
    descriptor->async_wait(asio::posix::stream_descriptor::wait_read, [&context](boost::system::error_code ec) {
        if (!ec)
            context.stop();
    });
}

void printLine(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!parse(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: nuvlo-standin-backend <application-support folder> [--parent-pid <pid>]\n");
        return 64;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        std::fprintf(stderr, "nuvlo-standin-backend: HOME is not set\n");
        return 1;
    }
    if (arguments.parent == 0)
        arguments.parent = ::getppid();

    asio::io_context context{1};
    std::unique_ptr<asio::posix::stream_descriptor> parentDescriptor;
    asio::steady_timer parentPoll(context);
    watchParent(arguments.parent, context, parentDescriptor, parentPoll);
    asio::signal_set signals(context, SIGTERM, SIGINT);
    signals.async_wait([&context](boost::system::error_code, int) { context.stop(); });

    std::filesystem::path portFile;
    try {
        nuvlo::testing::StandInBackend backend(std::make_shared<nuvlo::runtime::SystemClock>());
        // A demonstration may run for hours: only the recent requests are kept.
        backend.keepRecentRecords(recordLimit);
        const bool logsRequests = std::getenv("NUVLO_STANDIN_REQUEST_LOG") != nullptr;
        backend.serveBackendRoutes([&context, logsRequests] {
            if (logsRequests)
                printLine("nuvlo-standin-backend: answered POST /shutdown");
            asio::post(context, [&context] { context.stop(); });
        });
        if (logsRequests)
            backend.handle("GET", "/health", [](const nuvlo::testing::RecordedRequest&) {
                printLine("nuvlo-standin-backend: answered GET /health");
                return nuvlo::testing::ScriptedAnswer::json(200, R"({"status":"ok"})");
            });
        nuvlo::testing::serveFirstRun(backend);
        nuvlo::testing::writeCredentialsFile(home);
        portFile = nuvlo::testing::writePortFile(arguments.appSupport, backend.port());
        std::printf("nuvlo-standin-backend: listening on 127.0.0.1:%u\n", unsigned(backend.port()));
        std::fflush(stdout);
        context.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nuvlo-standin-backend: %s\n", e.what());
        return 1;
    }
    std::error_code ignored;
    std::filesystem::remove(portFile, ignored);
    std::printf("nuvlo-standin-backend: stopped\n");
    return 0;
}
