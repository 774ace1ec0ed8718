// The history's two texts of a dictation: its length and the time of its latest transcription.
#include <cmath>
#include <limits>

#include "Models/TranscriptionRecord.h"
#include "PinnedCalendarTest.h"

namespace nuvlo::testing {
namespace {

using TranscriptionRecordDisplay = PinnedCalendarTest;

TEST_F(TranscriptionRecordDisplay, DurationsShowWholeMinutesAndSeconds)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        {59.9, "0:59"},        {3725, "62:05"},      {std::nullopt, "Unknown"}, {0, "0:00"},
        {60, "1:00"},          {3599.99, "59:59"},   {7200, "120:00"},          {std::nan(""), "Unknown"},
        {infinity, "Unknown"}, {-infinity, "Unknown"}, {1e19, "Unknown"},       {1e18, "16666666666666666:40"},
    };
    for (const auto& [seconds, shown] : cases) {
        TranscriptionRecord record;
        record.durationSeconds = seconds;
        EXPECT_EQ(record.formattedDuration(), shown) << seconds.value_or(-1);
    }
}

TEST_F(TranscriptionRecordDisplay, TheLatestTranscriptionShowsOnlyWhenItDiffersFromTheDictation)
{
    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::absolute);
    env.runUntilIdle();
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {"2024-05-06T15:04:05Z", "2024-05-06 3:04 pm"},
        {"2024-05-06T10:00:00Z", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"not a time", "not a time"},
    };
    for (const auto& [last, shown] : cases) {
        TranscriptionRecord record;
        record.timestamp = "2024-05-06T10:00:00Z";
        record.lastTranscribedAt = last;
        EXPECT_EQ(record.formattedLastTranscribedDate(), shown) << last.value_or("(none)");
    }
}

} // namespace
} // namespace nuvlo::testing
