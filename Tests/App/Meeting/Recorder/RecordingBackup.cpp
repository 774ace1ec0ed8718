#include "App/Meeting/Recorder/RecordingBackup.h"

#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "App/Meeting/Recorder/SystemAudioChunkSender.h"
#include "Support/WAVFixture.h"

namespace nuvlo::testing {

namespace {

// The file's format into `backup`, and its interleaved samples; none when it cannot be read.
template <typename Sample>
std::vector<Sample> readSamples(const std::filesystem::path& file, RecordingBackup& backup)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return {};
    backup.sampleRate = info.samplerate;
    backup.channels = info.channels;
    backup.format = info.format;
    std::vector<Sample> samples(std::size_t(info.frames) * std::size_t(info.channels));
    if constexpr (std::is_same_v<Sample, short>)
        sf_readf_short(sound, samples.data(), info.frames);
    else
        sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    return samples;
}

} // namespace

RecordingBackup RecordingBackup::microphoneIn(const std::filesystem::path& folder)
{
    RecordingBackup backup;
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("Microphone-"))
            file = entry.path();
    for (short sample : readSamples<short>(file, backup)) {
        backup.samples.push_back(static_cast<char>(sample & 0xFF));
        backup.samples.push_back(static_cast<char>((static_cast<unsigned short>(sample) >> 8) & 0xFF));
    }
    return backup;
}

RecordingBackup RecordingBackup::systemAudioAt(const std::filesystem::path& file)
{
    RecordingBackup backup;
    const auto samples = readSamples<float>(file, backup);
    backup.samples = meeting::SystemAudioChunkSender::int16Samples(
        std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
    return backup;
}

void expectHeaderSizesEndAtTheFile(const std::filesystem::path& file)
{
    const auto ends = wavChunkEnds(file);
    ASSERT_TRUE(ends.riffEnd) << "no RIFF header in " << file;
    EXPECT_EQ(*ends.riffEnd, ends.file) << file;
    ASSERT_TRUE(ends.dataEnd) << "no data chunk in " << file;
    EXPECT_EQ(*ends.dataEnd, ends.file) << file;
}

} // namespace nuvlo::testing
