#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Runtime/Cancellation.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioEngineOperationQueue.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;
using namespace std::chrono_literals;
using platform::headless::HeadlessAudioEngine;
using testing::StartedTask;

const AudioFormat target = *AudioFormat::float32(16000, 1);
const AudioFormat noFormat{0, 0};
const AudioFormat microphone = *AudioFormat::float32(48000, 1);

class AudioEngineOperationQueueTests : public testing::PlatformTest {
protected:
    std::shared_ptr<AudioEngineOperationQueue> queue = std::make_shared<AudioEngineOperationQueue>();
    std::shared_ptr<HeadlessAudioEngine> engine = std::make_shared<HeadlessAudioEngine>();

    StartedTask<void> install(int maxRetries)
    {
        return StartedTask<void>(queue->installAndPrepareTap(engine, target, maxRetries, 300'000'000,
                                                             [](const PCMBuffer&, const AudioFormat&, const AudioTimeStamp&) {}));
    }

    // Moves virtual time on in 100 ms steps until the task ends; the time it took.
    runtime::Duration finish(StartedTask<void>& task)
    {
        const auto begin = env.clock().now();
        env.settle();
        while (!task.done())
            env.fastForwardBy(100ms);
        return env.clock().now() - begin;
    }
};

TEST_F(AudioEngineOperationQueueTests, OnlyAMissingInputFormatIsTriedAgainAfterItsDelay)
{
    struct Case {
        std::vector<AudioFormat> formats;
        bool refusesConversion;
        int maxRetries;
        std::optional<AudioCaptureError::Kind> failure;
        int attempts;
        runtime::Duration took;
    };
    using Kind = AudioCaptureError::Kind;
    const std::vector<Case> cases{
        {{noFormat, noFormat, microphone}, false, 3, std::nullopt, 3, 600ms},
        {{noFormat}, false, 3, Kind::noInputFormat, 4, 900ms},
        {{noFormat}, false, 0, Kind::noInputFormat, 1, 0ms},
        {{AudioFormat{44100, 0}}, false, 1, Kind::noInputFormat, 2, 300ms},
        {{microphone}, true, 3, Kind::converterCreationFailed, 1, 0ms},
    };
    for (const auto& c : cases) {
        engine = std::make_shared<HeadlessAudioEngine>();
        engine->scriptInputFormats(c.formats);
        engine->setRefusesConversion(c.refusesConversion);
        auto task = install(c.maxRetries);
        EXPECT_EQ(finish(task), c.took) << c.attempts;
        EXPECT_EQ(engine->counts().inputFormatReads, c.attempts);
        if (c.failure) {
            auto error = task.failureAs<AudioCaptureError>();
            ASSERT_TRUE(error) << c.attempts;
            EXPECT_EQ(error->kind(), *c.failure);
            EXPECT_FALSE(engine->hasTap()) << "a failed attempt leaves no tap";
            EXPECT_EQ(engine->counts().prepares, 0);
        } else {
            EXPECT_FALSE(task.failed());
            EXPECT_TRUE(engine->hasTap());
            EXPECT_EQ(engine->tapBufferSize(), 1024u);
            EXPECT_EQ(engine->counts().prepares, 1);
            EXPECT_FALSE(engine->isRunning()) << "installing prepares, it does not start";
        }
    }
}

TEST_F(AudioEngineOperationQueueTests, ACancelledRetryWaitEndsWithoutAnotherAttempt)
{
    engine->scriptInputFormats({noFormat});
    auto task = install(3);
    env.fastForwardBy(100ms);
    task.cancel();
    env.fastForwardBy(2s);
    ASSERT_TRUE(task.failed());
    EXPECT_TRUE(runtime::isCancellation(task.error()));
    EXPECT_EQ(engine->counts().inputFormatReads, 1);
}

TEST_F(AudioEngineOperationQueueTests, StartingPausingAndReinstallingAreIdempotent)
{
    auto first = install(0);
    auto second = install(0);
    env.settle();
    EXPECT_FALSE(first.failed() || second.failed());
    EXPECT_EQ(engine->counts().tapInstalls, 2);
    EXPECT_EQ(engine->counts().tapRemovals, 1) << "the second installation replaced the first tap";

    StartedTask<void> starting(queue->start(engine));
    StartedTask<void> startingAgain(queue->start(engine));
    env.settle();
    EXPECT_EQ(engine->counts().starts, 1);
    EXPECT_TRUE(engine->isRunning());
    StartedTask<void> pausing(queue->pauseAndRemoveTap(engine));
    StartedTask<void> pausingStopped(queue->pauseAndRemoveTap(engine));
    env.settle();
    EXPECT_EQ(engine->counts().pauses, 1);
    EXPECT_FALSE(engine->hasTap());
    EXPECT_FALSE(engine->isRunning());

    engine->setStartFailure("device busy");
    StartedTask<void> failing(queue->start(engine));
    env.settle();
    ASSERT_TRUE(failing.failed());
    auto error = failing.failureAs<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "device busy");
}

} // namespace
} // namespace nuvlo::audio
