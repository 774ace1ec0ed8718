// The files on disk that steer the client: the backend's port file, its credentials file and the
// WAV recording a validation session plays as its microphone. The first byte picks the file, the
// rest is its contents, written to a private folder and read the way the client reads it.
#pragma once

#include <filesystem>
#include <memory>

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"

namespace nuvlo::fuzz {

class LocalFilesFuzzer {
public:
    void run(Input input);

private:
    std::filesystem::path write(std::string_view name, std::string_view contents) const;
    void readPortFile(std::string_view contents);
    void readCredentialsFile(std::string_view contents);
    void playRecording(std::string_view contents);

    // Made afresh once its virtual clock has passed a year, long before the clock could run out.
    std::unique_ptr<FuzzEnvironment> env = std::make_unique<FuzzEnvironment>();
};

} // namespace nuvlo::fuzz
