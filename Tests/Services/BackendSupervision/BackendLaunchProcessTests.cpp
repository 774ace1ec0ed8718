// The real NuvloClient with its bundle's start script and the stand-in backend program: it starts
// the backend, and a SIGTERM shuts the backend down and ends the client with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "Support/ClientRun.h"
#include "Support/ProcessWaiting.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::fileContents;
namespace fs = std::filesystem;

bool accepts(int port)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    boost::system::error_code ec;
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), std::uint16_t(port)}, ec);
    return !ec;
}

TEST(BackendLaunchProcessTests, ClientStartsTheBackendAndShutsItDownOnSIGTERM)
{
    testing::TemporaryDirectory home;
    int port = 0;
    {
        testing::ClientRun run(home);
        ASSERT_TRUE(eventually([&] { return run.log().find("✅ NUVLO Backend healthy.") != std::string::npos; })) << run.log();
        port = std::stoi(fileContents(run.portFile()));
        EXPECT_TRUE(accepts(port));
        const auto text = run.log();
        for (const auto& line : std::vector<std::string>{"🚀 NUVLO: Entering startBackendProcess function", "👍 NUVLO Backend STDERR: (empty)",
                                       "🏁 NUVLO: Backend script process exited with status: 0",
                                       "Port file found (port " + std::to_string(port) + "), now polling health at localhost:"})
            EXPECT_NE(text.find(line), std::string::npos) << line;

        const auto pid = run.pid();
        ASSERT_TRUE(eventually([&] { return testing::waitsInEventLoop(pid); })) << "the main loop did not start";
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        ASSERT_TRUE(eventually([&] { return !run.status().empty(); })) << run.log();
        EXPECT_EQ(run.status(), "0\n");
        EXPECT_NE(run.log().find("📤 POST request to /shutdown"), std::string::npos);
        // The stand-in answered /shutdown and is gone, its port file with it.
        EXPECT_TRUE(eventually([&] { return !fs::exists(run.portFile()) && !accepts(port); }));
    }
}

} // namespace
} // namespace nuvlo
