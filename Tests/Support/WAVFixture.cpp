#include "Support/WAVFixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <sndfile.h>

namespace nuvlo::testing {

namespace {

struct WAVFixtureBuffer {
    std::string bytes;
    sf_count_t position = 0;

    static WAVFixtureBuffer& of(void* user) { return *static_cast<WAVFixtureBuffer*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).bytes.size()); }
    static sf_count_t tell(void* user) { return of(user).position; }
    static sf_count_t read(void*, sf_count_t, void*) { return 0; }

    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& buffer = of(user);
        const sf_count_t base = whence == SEEK_CUR ? buffer.position : whence == SEEK_END ? length(user) : 0;
        buffer.position = base + offset;
        return buffer.position;
    }

    static sf_count_t write(const void* data, sf_count_t count, void* user)
    {
        auto& buffer = of(user);
        const auto end = std::size_t(buffer.position + count);
        if (buffer.bytes.size() < end)
            buffer.bytes.resize(end);
        std::memcpy(buffer.bytes.data() + buffer.position, data, std::size_t(count));
        buffer.position += count;
        return count;
    }
};

std::uint64_t littleEndian32At(const std::string& bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | std::uint8_t(bytes[offset + i]);
    return value;
}

} // namespace

std::string wavBytes(double seconds, int sampleRate)
{
    WAVFixtureBuffer buffer;
    SF_VIRTUAL_IO io{&WAVFixtureBuffer::length, &WAVFixtureBuffer::seek, &WAVFixtureBuffer::read, &WAVFixtureBuffer::write,
                     &WAVFixtureBuffer::tell};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &buffer);
    if (!file)
        throw std::runtime_error(sf_strerror(nullptr));
    std::vector<float> samples(std::size_t(std::lround(seconds * sampleRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / sampleRate));
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return buffer.bytes;
}

std::vector<std::int16_t> wavShortSamples(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound)
        return {};
    std::vector<std::int16_t> samples(std::size_t(info.frames) * std::size_t(info.channels));
    samples.resize(std::size_t(sf_read_short(sound, samples.data(), sf_count_t(samples.size()))));
    sf_close(sound);
    return samples;
}

WAVChunkEnds wavChunkEnds(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    WAVChunkEnds ends;
    ends.file = bytes.size();
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
        return ends;
    ends.riffEnd = 8 + littleEndian32At(bytes, 4);
    for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
        const auto size = littleEndian32At(bytes, chunk + 4);
        if (bytes.compare(chunk, 4, "data") == 0) {
            ends.dataStart = chunk + 8;
            ends.dataEnd = chunk + 8 + size;
            break;
        }
        chunk += 8 + size + (size & 1);
    }
    return ends;
}

} // namespace nuvlo::testing
