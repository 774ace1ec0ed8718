// The built client quit with SIGTERM while a meeting recording runs. The backend starts the
// recording from outside as it does for a detected call set to start by itself: this test's
// stand-in serves the client (started with "--no-backend-startup"), sends the detection on the
// event socket and takes the live sockets. The process must end with status 0, and every file in
// the recordings folder must be a whole WAV whose header counts what the file holds.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Runtime/Clock.h"
#include "Support/ClientRun.h"
#include "Support/ProcessWaiting.h"
#include "Support/StandInBackend/FirstRun.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StandInBackend/StartupFiles.h"
#include "Support/TemporaryDirectory.h"
#include "Support/WAVFixture.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
namespace fs = std::filesystem;

constexpr const char* systemSource = "System Audio";
constexpr const char* autoStartDetection =
    R"({"event_type":"meeting_detected","meeting":{"app_name":"Talk","bundle_id":"com.example.talk","pid":4242,)"
    R"("mode":"auto_start","prompt_key":"a1"}})";

std::vector<fs::path> filesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

bool hasFileStartingWith(const fs::path& folder, const std::string& prefix)
{
    return std::ranges::any_of(filesUnder(folder),
                               [&](const fs::path& file) { return file.filename().string().starts_with(prefix); });
}

// The header's RIFF and data chunk end at the file's end, and libsndfile counts as many whole
// frames as the data chunk holds.
void expectWholeBackup(const fs::path& file)
{
    const auto ends = testing::wavChunkEnds(file);
    EXPECT_EQ(ends.riffEnd, ends.file) << file;
    ASSERT_TRUE(ends.dataStart && ends.dataEnd) << "no data chunk in " << file << " of " << ends.file << " bytes";
    EXPECT_EQ(*ends.dataEnd, ends.file) << file;
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr) << file << ": " << sf_strerror(nullptr);
    sf_close(sound);
    const auto subtype = info.format & SF_FORMAT_SUBMASK;
    ASSERT_TRUE(subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_FLOAT) << file;
    const std::uint64_t frameBytes = std::uint64_t(info.channels) * (subtype == SF_FORMAT_PCM_16 ? 2 : 4);
    EXPECT_EQ(std::uint64_t(info.frames) * frameBytes, *ends.dataEnd - *ends.dataStart) << file;
}

TEST(ClientQuitDuringRecordingProcessTests, SigtermDuringAMeetingRecordingExitsWithZeroAndLeavesOnlyWholeBackups)
{
    testing::TemporaryDirectory home;
    testing::StandInBackend backend(std::make_shared<runtime::SystemClock>());
    backend.serveBackendRoutes();
    testing::serveFirstRun(backend);
    testing::LiveTranscriptionPeer peer(backend);
    testing::writeCredentialsFile(home.path());
    testing::writePortFile(home / "Library/Application Support/com.nuvlo.client", backend.port());
    // The termination's bound is the test's: on a loaded machine the sockets' close and the
    // backend's exchange may take more than 2 s.
    testing::ClientRun run(home, {{"NUVLO_TEST_TERMINATION_BOUND_SECONDS", "60"}}, {"--no-backend-startup"});

    ASSERT_TRUE(eventually([&] {
        return std::ranges::any_of(backend.sockets(), [](const testing::RecordedSocket& socket) {
            return socket.open && socket.upgrade.path == "/ws";
        });
    })) << run.log();
    backend.sendToSockets({.data = autoStartDetection});
    // Recording: the microphone's backup is open, and the system output's socket was opened
    // before its tap is asked for.
    const auto recordings = home / "Documents/Nuvlo/Recordings";
    ASSERT_TRUE(eventually([&] {
        return !peer.connections(testing::LiveTranscriptionPeer::microphoneSource).empty()
               && !peer.connections(systemSource).empty() && hasFileStartingWith(recordings, "Microphone-");
    })) << run.log();
    std::this_thread::sleep_for(500ms);

    const auto pid = run.pid();
    ASSERT_TRUE(eventually([&] { return testing::waitsInEventLoop(pid); })) << "the main loop is busy";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return !run.status().empty(); })) << run.log();
    EXPECT_EQ(run.status(), "0\n") << run.log();
    const auto files = filesUnder(recordings);
    EXPECT_TRUE(hasFileStartingWith(recordings, "Microphone-"));
    for (const auto& file : files)
        expectWholeBackup(file);
}

} // namespace
} // namespace nuvlo
