// Turns the raw buffer list of an IO cycle into a float PCM buffer, choosing among the list's
// buffers by their sample statistics, and reports what it saw.
#pragma once

#include <optional>
#include <span>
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
    // diagnostics: the form for every IO cycle. Nothing when no buffer holds a frame; else the
    // chosen buffer's own samples when they already are the frames as interleaved floats (so a
    // writer of interleaved frames takes them as they are), or an empty span.
    static std::optional<std::span<const float>> extractInto(const platform::audio::AudioFormat& format,
                                                             const platform::audio::AudioBufferList& inputData,
                                                             std::optional<platform::audio::PCMBuffer>& buffer);
};

} // namespace nuvlo::audio
