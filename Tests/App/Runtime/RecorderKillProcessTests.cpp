// A recording killed mid-stream: the recorder runs in a child process against this test's
// stand-in and is killed once the stand-in has acknowledged enough audio. Its backups must hold
// every acknowledged byte. Real time here, bounded: the child runs on its own.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Support/BackendClientTest.h"
#include "Support/ChildProcessGroup.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t killAfterBytes = 64'000;
constexpr const char* systemSource = "System Audio";

struct SoundFile {
    SF_INFO info{};
    // Little-endian 16-bit samples, read only from 16-bit files.
    std::string pcm16;
    double seconds() const { return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0; }
};

class RecorderKillProcessTests : public BackendClientTest {
protected:
    RecorderKillProcessTests()
    {
        backend->seedSettings("/settings/transcription",
                              R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                              R"("selected_model":"whisper-small","live_transcription_by_default":true})");
    }

    // The highest count the stand-in acknowledged on any connection of `source`.
    std::uint64_t acknowledged(const std::string& source) const
    {
        std::uint64_t most = 0;
        for (const auto& connection : peer.connections(source))
            if (!connection.acknowledgements.empty())
                most = std::max(most, connection.acknowledgements.back());
        return most;
    }

    // Runs the child in `mode` until every source has `killAfterBytes` acknowledged, then kills it.
    void recordAndKill(const std::string& mode, const std::vector<std::string>& sources)
    {
        ChildProcessGroup child({std::string(NUVLO_BUILD_DIR) + "/nuvlo-recorder-child", mode}, {{"HOME", home.path().string()}});
        const auto enough = [&] {
            return std::ranges::all_of(sources, [&](const std::string& source) { return acknowledged(source) >= killAfterBytes; });
        };
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        bool ended = false;
        while (!enough() && !ended && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            ended = ::waitpid(child.pid(), nullptr, WNOHANG) == child.pid();
        }
        std::string paths;
        for (const auto& request : backend->requests())
            paths += request.method + " " + request.path + "\n";
        ASSERT_FALSE(ended) << "the recorder ended by itself; the stand-in heard:\n" << paths;
        child.killLeader();
        ASSERT_TRUE(enough()) << "the stand-in acknowledged too little before the bound";
    }

    // The one file whose name starts with `prefix` in the recordings folder.
    std::filesystem::path backupFile(const std::string& prefix) const
    {
        std::vector<std::filesystem::path> found;
        const auto recordings = home.path() / "Documents/Nuvlo/Recordings";
        if (!std::filesystem::exists(recordings))
            return {};
        for (const auto& folder : std::filesystem::directory_iterator(recordings))
            for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
                if (entry.path().filename().string().starts_with(prefix))
                    found.push_back(entry.path());
        EXPECT_EQ(found.size(), 1u) << prefix;
        return found.empty() ? std::filesystem::path() : found[0];
    }

    static SoundFile read(const std::filesystem::path& path)
    {
        SoundFile file;
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &file.info);
        EXPECT_NE(sound, nullptr) << path << ": " << sf_strerror(nullptr);
        if (!sound)
            return file;
        if ((file.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
            std::vector<short> samples(std::size_t(file.info.frames) * std::size_t(file.info.channels));
            sf_readf_short(sound, samples.data(), file.info.frames);
            for (short sample : samples) {
                file.pcm16.push_back(static_cast<char>(sample & 0xFF));
                file.pcm16.push_back(static_cast<char>((static_cast<unsigned short>(sample) >> 8) & 0xFF));
            }
        }
        sf_close(sound);
        return file;
    }

    void expectMicrophoneBackupHoldsEveryAcknowledgedByte()
    {
        const auto acked = acknowledged(LiveTranscriptionPeer::microphoneSource);
        const auto joined = peer.joinedAudio();
        ASSERT_GE(joined.size(), acked);
        const auto backup = read(backupFile("Microphone-"));
        // A plain 16-bit PCM WAV (format tag 1), as a backup below 4 GiB is.
        EXPECT_EQ(backup.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(backup.info.samplerate, 16'000);
        EXPECT_EQ(backup.info.channels, 1);
        ASSERT_GE(backup.pcm16.size(), acked);
        EXPECT_TRUE(backup.pcm16.compare(0, acked, joined, 0, acked) == 0)
            << "the backup does not begin with the acknowledged audio";
    }

    LiveTranscriptionPeer peer{*backend};
};

TEST_F(RecorderKillProcessTests, AKilledRecordingKeepsEveryAcknowledgedMicrophoneByteInItsBackup)
{
    recordAndKill("microphone", {LiveTranscriptionPeer::microphoneSource});
    expectMicrophoneBackupHoldsEveryAcknowledgedByte();
}

TEST_F(RecorderKillProcessTests, WithGlobalOutputTheSystemBackupCoversEveryAcknowledgedSecondToo)
{
    recordAndKill("global", {LiveTranscriptionPeer::microphoneSource, systemSource});
    expectMicrophoneBackupHoldsEveryAcknowledgedByte();
    const auto acked = acknowledged(systemSource);
    const auto system = read(backupFile("SystemAudio-"));
    // 16 kHz mono 16-bit on the socket: 32,000 bytes a second.
    EXPECT_GE(system.seconds(), double(acked) / 32'000.0) << acked << " bytes acknowledged";
}

} // namespace
} // namespace nuvlo::testing
