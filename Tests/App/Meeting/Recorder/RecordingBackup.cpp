#include "App/Meeting/Recorder/RecordingBackup.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "App/Meeting/Recorder/SystemAudioChunkSender.h"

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

std::uint64_t littleEndian32At(const std::string& bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | std::uint8_t(bytes[offset + i]);
    return value;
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
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 12u) << file;
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0) << file;
    EXPECT_EQ(8 + littleEndian32At(bytes, 4), bytes.size()) << file;
    for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
        const auto size = littleEndian32At(bytes, chunk + 4);
        if (bytes.compare(chunk, 4, "data") == 0) {
            EXPECT_EQ(chunk + 8 + size, bytes.size()) << file;
            return;
        }
        chunk += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk in " << file;
}

} // namespace nuvlo::testing
