// The headless audio player: real decoding of the bytes, time on the virtual clock, and the
// finished handler at the end only.
#include <gtest/gtest.h>

#include "Platform/Audio/AudioPlayer.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WAVFixture.h"

namespace nuvlo::platform {
namespace {

using namespace std::chrono_literals;

class HeadlessAudioPlayerTests : public nuvlo::testing::PlatformTest {
protected:
    std::shared_ptr<audio::AudioPlayer> oneSecond() { return platform.audioPlayers->makePlayer(testing::wavBytes(1.0)); }
};

TEST_F(HeadlessAudioPlayerTests, PlaysInVirtualTimeAndFinishesOnceAtTheEnd)
{
    auto player = oneSecond();
    EXPECT_DOUBLE_EQ(player->duration(), 1.0);
    int finished = 0;
    player->setFinishedHandler([&finished](bool successfully) { finished += successfully ? 1 : 100; });
    player->prepareToPlay();
    ASSERT_TRUE(player->play());

    env.fastForwardBy(250ms);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.25);
    player->setCurrentTime(0.5);
    env.fastForwardBy(400ms);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.9);
    EXPECT_EQ(finished, 0);
    env.fastForwardBy(100ms);
    EXPECT_EQ(finished, 1) << "the move to 0.5 s brought the end forward";
    EXPECT_FALSE(player->isPlaying());
    env.fastForwardBy(2s);
    EXPECT_EQ(finished, 1);
}

TEST_F(HeadlessAudioPlayerTests, AStoppedPlayerHoldsItsPlaceAndNeverFinishes)
{
    auto player = oneSecond();
    int finished = 0;
    player->setFinishedHandler([&finished](bool) { ++finished; });
    ASSERT_TRUE(player->play());
    env.fastForwardBy(300ms);
    player->stop();
    env.fastForwardBy(2s);
    EXPECT_EQ(finished, 0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.3);

    for (const auto& [asked, kept] : std::vector<std::pair<double, double>>{{-3, 0}, {99, 1.0}, {0.75, 0.75}}) {
        player->setCurrentTime(asked);
        EXPECT_DOUBLE_EQ(player->currentTime(), kept) << asked;
    }
}

TEST_F(HeadlessAudioPlayerTests, UnreadableBytesMakeNoPlayerAndARefusingFactoryMakesPlayersThatDoNotStart)
{
    try {
        platform.audioPlayers->makePlayer("RIFF but not a wave at all");
        FAIL() << "bytes that are no audio made a player";
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
    EXPECT_THROW(platform.audioPlayers->makePlayer(""), std::runtime_error);

    platform.audioPlayers->setRefusesPlay(true);
    auto player = oneSecond();
    EXPECT_FALSE(player->play());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(platform.audioPlayers->players().size(), 1u);
}

} // namespace
} // namespace nuvlo::platform
