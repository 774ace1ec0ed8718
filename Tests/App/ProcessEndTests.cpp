// The process's end as main() runs it, with live work held by the delegate.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "Platform/Application.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/ProcessEnd.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Support/TemporaryDirectory.h"
#include "Support/TestBundle.h"
#include "Support/WAVFixture.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

// What a delegate holds as the run ends: a recording's system-output tap and its microphone
// backup, with blocks still queued for the file.
struct LiveWorkDelegate : platform::ApplicationDelegate {
    std::shared_ptr<audio::SystemOutputTap> tap;
    std::shared_ptr<meeting::MicrophoneBackupWriter> backup;
};

TEST(ProcessEndTests, TheDelegateAndItsLiveWorkGoWhileTheEnvironmentIsThereAndNoQueuedBlockIsLost)
{
    struct Case {
        const char* name;
        bool systemOutput;
        bool backup;
        std::chrono::milliseconds poolBusy;
    };
    const std::vector<Case> cases{
        {"nothing live", false, false, 0ms},
        {"a system-output tap running", true, false, 0ms},
        {"backup blocks queued", false, true, 0ms},
        {"backup blocks behind a busy pool", false, true, 300ms},
        {"both, behind a busy pool", true, true, 300ms},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TemporaryDirectory home;
        testing::TemporaryDirectory bundle;
        const auto backupPath = home.path() / "microphone.wav";
        constexpr std::size_t blocks = 40;
        constexpr std::size_t blockSamples = 160;
        std::shared_ptr<platform::headless::HeadlessProcessAudio> audio;
        platform::audio::AudioObjectID device = 0;
        {
            runtime::Runtime runtime(std::make_shared<runtime::VirtualClock>());
            runtime.install();
            auto headless = std::make_unique<platform::headless::HeadlessPlatform>(
                testing::testBundle(bundle.path()),
                platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
                std::make_shared<platform::headless::CapturedOutputStream>());
            platform::installEnvironment(headless->environment());
            audio = headless->processAudio;
            audio->setDefaultOutputDevice("BuiltInSpeakerDevice");
            auto delegate = std::make_shared<LiveWorkDelegate>();
            if (row.systemOutput) {
                delegate->tap = std::make_shared<audio::SystemOutputTap>();
                delegate->tap->activate();
                delegate->tap->run(boost::asio::make_strand(runtime.backgroundExecutor()), [](auto&&...) {},
                                   [](audio::SystemOutputTap&) {});
                device = delegate->tap->aggregateDeviceID();
                ASSERT_TRUE(audio->isRunning(device));
            }
            for (int thread = 0; thread < 2; ++thread)
                boost::asio::post(runtime.backgroundExecutor(),
                                  [busy = row.poolBusy] { std::this_thread::sleep_for(busy); });
            if (row.backup) {
                delegate->backup = meeting::MicrophoneBackupWriter::make(backupPath);
                for (std::size_t block = 0; block < blocks; ++block) {
                    std::string bytes;
                    for (std::size_t sample = block * blockSamples; sample < (block + 1) * blockSamples; ++sample) {
                        bytes += char(sample & 0xff);
                        bytes += char(sample >> 8);
                    }
                    delegate->backup->write(std::make_shared<const std::string>(std::move(bytes)), [] {});
                }
            }
            headless->application->setDelegate(std::move(delegate));
            EXPECT_NO_THROW(platform::headless::endProcess(headless, runtime));
            EXPECT_FALSE(platform::hasEnvironment());
            runtime.uninstall();
        }
        if (row.systemOutput) {
            EXPECT_FALSE(audio->objectExists(device));
        }
        if (row.backup) {
            std::vector<std::int16_t> expected(blocks * blockSamples);
            for (std::size_t index = 0; index < expected.size(); ++index)
                expected[index] = std::int16_t(index);
            EXPECT_EQ(testing::wavShortSamples(backupPath), expected);
        }
    }
}

} // namespace
} // namespace nuvlo
