#include <gtest/gtest.h>

#include "Platform/Audio/PCMBuffer.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform {
namespace {

using namespace audio;

class HeadlessAudioPlatformTests : public nuvlo::testing::PlatformTest {};

TEST_F(HeadlessAudioPlatformTests, RandomAccessFilesWriteAnywhereAndFailWhenTold)
{
    const auto path = env.home() / "random.bin";
    auto created = platform.fileSystem->createForRandomAccess(path, FileCreation::exclusive);
    ASSERT_TRUE(created);
    auto& file = *created.value();
    ASSERT_TRUE(file.write(0, "abcdef"));
    ASSERT_TRUE(file.write(2, "XY"));
    ASSERT_TRUE(file.write(8, "!"));
    EXPECT_EQ(file.size().value(), 9u);
    char bytes[16] = {};
    EXPECT_EQ(file.read(1, bytes, sizeof bytes).value(), 8u);
    EXPECT_EQ(std::string(bytes, 8), std::string("bXYef\0\0!", 8));
    auto reopened = platform.fileSystem->openForRandomAccess(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened.value()->size().value(), 9u);
    EXPECT_FALSE(platform.fileSystem->openForRandomAccess(env.home() / "absent.bin"));

    platform.fileSystem->injectFault(path, headless::FileOperation::write, std::errc::no_space_on_device);
    auto refused = file.write(0, "z");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, std::make_error_code(std::errc::no_space_on_device));
    EXPECT_FALSE(platform.fileSystem->createForRandomAccess(path, FileCreation::replacing));
}

TEST_F(HeadlessAudioPlatformTests, RunningApplicationChangesReachObservers)
{
    platform.workspace->setRunningApplications({{.processIdentifier = 1}});
    std::vector<std::size_t> counts;
    auto observation = platform.workspace->observeRunningApplications(
        [&counts](const std::vector<RunningApplication>& apps) { counts.push_back(apps.size()); });
    platform.workspace->setRunningApplications({{.processIdentifier = 1}, {.processIdentifier = 2}});
    observation.cancel();
    platform.workspace->setRunningApplications({});
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
}

TEST_F(HeadlessAudioPlatformTests, FormatsAndRelabelledBuffers)
{
    EXPECT_FALSE(AudioFormat::fromStreamDescription({}));
    EXPECT_FALSE(AudioFormat::float32(0, 2));
    EXPECT_FALSE(AudioFormat::float32(48000, 0));
    auto interleaved = AudioFormat::float32(48000, 2, true);
    ASSERT_TRUE(interleaved);
    EXPECT_TRUE(interleaved->interleaved);
    EXPECT_FALSE(PCMBuffer::make(*interleaved, 4)) << "buffers hold one array per channel";

    auto buffer = *PCMBuffer::make(*AudioFormat::float32(48000, 2), 8);
    buffer.setFrameLength(3);
    buffer.channel(1)[2] = 0.5f;
    auto relabeled = buffer.relabeled(44100);
    ASSERT_TRUE(relabeled);
    EXPECT_EQ(relabeled->format().sampleRate, 44100);
    EXPECT_EQ(relabeled->frameLength(), 3u);
    EXPECT_EQ(relabeled->channel(1)[2], 0.5f);
    EXPECT_FALSE(buffer.relabeled(0));
    auto empty = *PCMBuffer::make(*AudioFormat::float32(48000, 1), 0);
    EXPECT_EQ(empty.relabeled(16000)->frameCapacity(), 1u);
}

} // namespace
} // namespace nuvlo::platform
