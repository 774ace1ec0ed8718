// The NuvloClient executable with a FIFO, a folder or a link to a device where its port and
// credentials files belong: it skips them without blocking, says so, and still shuts the backend
// down when SIGTERM ends it.
#include <csignal>

#include <gtest/gtest.h>

#include "App/Runtime/ClientProcess.h"
#include "Platform/Runtime/Clock.h"
#include "Support/SpecialFiles.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using testing::ClientProcess;

TEST(RefusedFilesProcessTests, SpecialFilesInPlaceOfPortAndCredentialsAreSkippedAndTheClientShutsDownCleanly)
{
    for (const auto& special : testing::specialFiles()) {
        SCOPED_TRACE(special.kind);
        testing::TemporaryDirectory home;
        testing::StandInBackend backend(std::make_shared<runtime::SystemClock>());
        backend.serveBackendRoutes();
        // The first port file looked at (beside the working directory's parent) and the
        // credentials file are the special ones; the backend's own port file comes next.
        fs::create_directories(home / "work/run");
        fs::create_directories(home / ".nuvlo/runtime");
        const auto portFile = home / "work/.server_port";
        const auto credentialsFile = home / ".nuvlo/runtime/backend_credentials.json";
        special.make(portFile);
        special.make(credentialsFile);
        fs::permissions(home.write("Library/Application Support/com.nuvlo.client/server_port", std::to_string(backend.port())),
                        fs::perms(0600));

        ClientProcess client({"--no-backend-startup"}, home.path(), true, home / "work/run");
        ASSERT_TRUE(client.waitUntilRunning()) << "the main loop did not start";
        client.send(SIGTERM);
        const auto exit = client.waitForExit();
        ASSERT_TRUE(exit) << "the client did not end";
        EXPECT_EQ(exit->status, 0);
        const auto said = [&](const fs::path& file) {
            return "⚠️ NUVLO: Skipping a local file: cannot read \"" + file.string() + "\": not a regular file (" + special.kind + ")";
        };
        EXPECT_NE(exit->error.find(said(portFile)), std::string::npos) << exit->error;
        EXPECT_NE(exit->error.find(said(credentialsFile)), std::string::npos) << exit->error;

        // The shutdown exchange reached the backend, without a token: there are no credentials.
        bool askedToShutDown = false;
        for (const auto& request : backend.requests()) {
            EXPECT_FALSE(request.headers.contains("X-Nuvlo-Token")) << request.path;
            askedToShutDown = askedToShutDown || (request.method == "POST" && request.path == "/shutdown");
        }
        EXPECT_TRUE(askedToShutDown);
    }
}

} // namespace
} // namespace nuvlo
