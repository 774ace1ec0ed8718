#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "App/Transcription/AudioFileDurationReader.h"
#include "Support/AudioCaptureTest.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/SpecialFiles.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

class AudioFileDurationReaderTests : public testing::PlatformTest {};

TEST_F(AudioFileDurationReaderTests, ARecordingTellsItsPlayingTimeAndOtherFilesFailWithTheLibrarysText)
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

// A FIFO, a folder or a device picked as the file to upload is refused at once, before the
// demuxer reads a byte: nothing waits for a writer that never comes.
TEST_F(AudioFileDurationReaderTests, WhatIsNoRegularFileIsRefusedAtOnce)
{
    const std::atomic<bool> running{false};
    // The library is loaded first: its load is no part of the refusal.
    AudioFileDurationReader::read(testing::spokenFixturePath(), running);
    testing::TemporaryDirectory folder;
    int row = 0;
    for (const auto& special : testing::specialFiles()) {
        SCOPED_TRACE(special.kind);
        const auto path = folder.path() / ("special-" + std::to_string(row++) + ".wav");
        special.make(path);
        const auto start = std::chrono::steady_clock::now();
        try {
            AudioFileDurationReader::read(path, running);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open \"" + path.string() + "\": not a regular file (" + special.kind + ")");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    }
}

} // namespace
} // namespace nuvlo
