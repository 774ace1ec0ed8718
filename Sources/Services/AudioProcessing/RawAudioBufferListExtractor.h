// Turns the raw buffer list of an IO cycle into a float PCM buffer, choosing among the list's
// buffers by their sample statistics, and reports what it saw.
#pragma once

#include <optional>
#include <string>

#include "Platform/Audio/AudioBufferList.h"
#include "Platform/Audio/PCMBuffer.h"

namespace nuvlo::audio {

struct RawAudioBufferListExtractionDiagnostics {
    double rms = 0;
    double peak = 0;
    long sampleCount = 0;
    double nonZeroPercent = 0;
    std::optional<int> selectedBufferIndex;
    std::string formatDescription;
    std::string bufferListDescription;
};

struct RawAudioBufferListExtractionResult {
    platform::audio::PCMBuffer pcmBuffer;
    RawAudioBufferListExtractionDiagnostics diagnostics;
};

struct RawAudioBufferListExtractor {
    // Nothing when no buffer of the list holds a frame of the format.
    static std::optional<RawAudioBufferListExtractionResult> extractPCMBuffer(
        const platform::audio::AudioFormat& format, const platform::audio::AudioBufferList& inputData);
    // The same frames into `buffer`, whose storage is kept while it holds them, without the
    // diagnostics: the form for every IO cycle. False when no buffer holds a frame.
    static bool extractInto(const platform::audio::AudioFormat& format, const platform::audio::AudioBufferList& inputData,
                            std::optional<platform::audio::PCMBuffer>& buffer);
};

} // namespace nuvlo::audio
