#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Support/ChildProcessGroup.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The start-up files come from another process: wait for them in real time, with a bound.
bool waitFor(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool isToken(const boost::json::value& value)
{
    return value.is_string() && value.as_string().size() == 64
        && value.as_string().find_first_not_of("0123456789abcdef") == boost::json::string::npos;
}

class StandInProgramTests : public testing::RuntimeTest {
protected:
    std::optional<NetworkFailure> health(int port)
    {
        HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/health";
        request.timeout = 1s;
        testing::StartedTask<HttpResponse> task(session.send(request));
        EXPECT_TRUE(env.runUntil([&task] { return task.done(); }));
        if (auto error = task.failureAs<NetworkError>())
            return error->kind();
        EXPECT_EQ(task.value().status, 200);
        return std::nullopt;
    }

    HttpSession session;
};

TEST_F(StandInProgramTests, StartScriptLaunchesItWritesBothFilesAndItEndsWithItsParent)
{
    const fs::path home = fs::path(NUVLO_BUILD_DIR) / "test-homes" / std::to_string(std::random_device{}());
    const fs::path appSupport = home / "Library" / "Application Support" / "com.nuvlo \"client\" $HOME";
    const fs::path resources = fs::path(NUVLO_BUILD_DIR) / "NuvloClient.app" / "Contents" / "Resources";
    const fs::path credentials = home / ".nuvlo" / "runtime" / "backend_credentials.json";
    const fs::path portFile = appSupport / "server_port";
    {
        // Stands for the application: runs the start script as it does, then lives on.
        testing::ChildProcessGroup application(
            {"/bin/bash", "-c", R"(/bin/bash "$1" "$2" "$3" && exec sleep 120)", "application",
             (resources / "backend" / "start_backend.sh").string(), appSupport.string(), resources.string()},
            {{"HOME", home.string()}});

        ASSERT_TRUE(waitFor([&] { return fs::exists(portFile) && fs::exists(credentials); }));
        const int port = std::stoi(readFile(portFile).value_or("0"));
        ASSERT_GT(port, 0);

        struct stat status {};
        ASSERT_EQ(::stat(credentials.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(status.st_uid, ::getuid());
        auto document = boost::json::parse(readFile(credentials).value_or("null"));
        ASSERT_TRUE(document.is_object());
        EXPECT_EQ(document.at("version"), 1);
        EXPECT_TRUE(isToken(document.at("host_token")));
        EXPECT_TRUE(isToken(document.at("webview_token")));
        EXPECT_NE(document.at("host_token"), document.at("webview_token"));

        EXPECT_EQ(health(port), std::nullopt);

        application.killLeader();
        EXPECT_TRUE(waitFor([&] { return health(port) == NetworkFailure::refused; }));
        EXPECT_TRUE(waitFor([&] { return !fs::exists(portFile); }));
    }
    fs::remove_all(home);
}

} // namespace
} // namespace nuvlo::net
