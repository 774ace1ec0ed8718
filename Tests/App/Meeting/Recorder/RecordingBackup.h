// A recording's backup read back from disk: its format and its samples; and the check that its
// header's RIFF and data sizes end where the file does.
#pragma once

#include <filesystem>
#include <string>

namespace nuvlo::testing {

struct RecordingBackup {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;
    // Little-endian 16-bit bytes.
    std::string samples;

    // The microphone backup in `folder`; empty when there is none or it cannot be read.
    static RecordingBackup microphoneIn(const std::filesystem::path& folder);
    // A system-audio backup, its float samples as the 16-bit bytes the system-audio sender makes.
    static RecordingBackup systemAudioAt(const std::filesystem::path& file);
};

// A test failure unless the file is a RIFF whose own size and whose data chunk both end at the
// file's end.
void expectHeaderSizesEndAtTheFile(const std::filesystem::path& file);

} // namespace nuvlo::testing
