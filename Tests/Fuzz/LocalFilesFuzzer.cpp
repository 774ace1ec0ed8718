#include "Fuzz/LocalFilesFuzzer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "Platform/Audio/PCMBuffer.h"
#include "Services/APIClient/PortFile.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/BackendToken.h"

namespace nuvlo::fuzz {

void LocalFilesFuzzer::run(Input input)
{
    if (input.empty())
        return;
    const std::string_view contents = text(input.subspan(1));
    switch (input[0] % 3) {
    case 0:
        readPortFile(contents);
        break;
    case 1:
        readCredentialsFile(contents);
        break;
    default:
        playRecording(contents);
        break;
    }
    env->finishInput();
    if (env->clock().now().time_since_epoch() > std::chrono::hours(24 * 365)) {
        env.reset();  // the old one goes first: each installs its runtime and platform for the process
        env = std::make_unique<FuzzEnvironment>();
    }
}

std::filesystem::path LocalFilesFuzzer::write(std::string_view name, std::string_view contents) const
{
    auto path = env->home() / std::string(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(contents.data(), std::streamsize(contents.size()));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

void LocalFilesFuzzer::readPortFile(std::string_view contents)
{
    const auto path = write("port", contents);
    const auto reading = PortFile::read(*env->platform().fileSystem, path, ::getuid());
    // The checked read finds the same number as the text's own parse, when it is a TCP port.
    const auto parsed = PortFile::parse(contents);
    require(reading.port == (parsed && *parsed >= 1 && *parsed <= 65535 ? parsed : std::nullopt));
}

void LocalFilesFuzzer::readCredentialsFile(std::string_view contents)
{
    const auto path = write("backend_credentials.json", contents);
    BackendCredentialStore store(env->platform().fileSystem, path, ::getuid());
    const auto read = store.currentCredentials();
    const auto parsed = BackendCredentials::parse(contents);
    require(read.has_value() == parsed.has_value());
    if (parsed) {
        require(read->hostToken == parsed->hostToken && read->webviewToken == parsed->webviewToken);
        require(BackendToken::isValid(parsed->hostToken) && BackendToken::isValid(parsed->webviewToken));
    }
}

void LocalFilesFuzzer::playRecording(std::string_view contents)
{
    const auto path = write("recording.wav", contents);
    auto source = std::make_shared<audio::ValidationSyntheticAudioCaptureSource>(path);
    try {
        source->start([](const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat& format) {
            require(buffer.frameLength() <= audio::ValidationSyntheticAudioCaptureSource::maximumBufferFrames);
            require(format.channelCount > 0);
        });
    } catch (const std::exception&) {
        return;  // a file that does not open, or has no format the client can play
    }
    // Played to its end, or for a day at most: time moves only as long as the recording lasts.
    env->fireWaitsWithin(std::chrono::hours(24));
    source->stop();
}

} // namespace nuvlo::fuzz
