#include "Support/ClientRun.h"

#include <chrono>
#include <csignal>
#include <system_error>

#include <sys/wait.h>

#include "Support/ProcFileReader.h"
#include "Support/ProcessWaiting.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {

namespace {

namespace fs = std::filesystem;

const fs::path builtClient = fs::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents/MacOS/NuvloClient";

// The start script leaves the stand-in to this process, the subreaper, in a process group of its
// own: it ends with the client, and is reaped here, or killed by its id if it lingers.
void reapStandIns()
{
    ProcFileReader files;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        for (const pid_t child : files.childrenOf(task.path())) {
            const auto name = files.nameOf(fs::path("/proc") / std::to_string(child) / "task" / std::to_string(child));
            if (!name.starts_with("nuvlo-standin"))
                continue;
            if (!eventually([child] { return ::waitpid(child, nullptr, WNOHANG) == child; }, std::chrono::seconds(5))) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
        }
    }
}

std::vector<std::pair<std::string, std::string>> withHome(std::vector<std::pair<std::string, std::string>> environment,
                                                          const TemporaryDirectory& home)
{
    environment.emplace_back("HOME", home.path().string());
    return environment;
}

// The wrapper's own five operands (client, output, log, pid file, status file), then the
// client's arguments.
std::vector<std::string> wrapperCommand(std::vector<std::string> operands, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"/bin/bash", "-c",
                                     R"("$1" "${@:6}" >"$2" 2>"$3" & echo $! >"$4"; wait $!; echo $? >"$5")", "wrapper"};
    command.insert(command.end(), operands.begin(), operands.end());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace

ClientRun::ClientRun(const TemporaryDirectory& home, const std::vector<std::pair<std::string, std::string>>& environment,
                     const std::vector<std::string>& arguments)
    : output_(home / "client.out")
    , log_(home / "client.log")
    , pidFile_(home / "client.pid")
    , statusFile_(home / "client.status")
    , portFile_(home / "Library/Application Support/com.nuvlo.client/server_port")
    , group_(std::in_place, wrapperCommand({builtClient.string(), output_.string(), log_.string(), pidFile_.string(),
                                             statusFile_.string()}, arguments),
             withHome(environment, home))
{
}

ClientRun::~ClientRun()
{
    group_.reset();
    reapStandIns();
}

std::string ClientRun::output() const { return fileContents(output_); }

std::string ClientRun::log() const { return fileContents(log_); }

pid_t ClientRun::pid() const
{
    const auto text = fileContents(pidFile_);
    return text.empty() ? 0 : pid_t(std::stoi(text));
}

std::string ClientRun::status() const { return fileContents(statusFile_); }

} // namespace nuvlo::testing
