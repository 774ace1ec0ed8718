#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "App/Transcription/AudioFileDurationReader.h"
#include "Support/AudioCaptureTest.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

TEST(AudioFileDurationReaderTests, ARecordingTellsItsPlayingTimeAndOtherFilesFailWithTheLibrarysText)
{
    const std::atomic<bool> running{false};
    const double seconds = AudioFileDurationReader::read(testing::spokenFixturePath(), running);
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 10.0);

    testing::TemporaryDirectory folder;
    const auto text = folder.path() / "notes.wav";
    std::ofstream(text) << "not a recording";
    try {
        AudioFileDurationReader::read(text, running);
        ADD_FAILURE() << "a text file has no playing time";
    } catch (const std::runtime_error& error) {
        EXPECT_STRNE(error.what(), "");
    }
    EXPECT_THROW(AudioFileDurationReader::read(folder.path() / "missing.wav", running), std::runtime_error);

    const std::atomic<bool> interrupted{true};
    EXPECT_THROW(AudioFileDurationReader::read(testing::spokenFixturePath(), interrupted), std::runtime_error);
}

} // namespace
} // namespace nuvlo
