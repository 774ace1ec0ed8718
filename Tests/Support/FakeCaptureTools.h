// Stand-ins for the script runner and the screen-capture tool: shell scripts in a folder of the
// test's, put in force for the capture services while the object lives. Each run appends its
// arguments, one line per run, to "<tool>.runs" in the folder.
#pragma once

#include <filesystem>
#include <string>

namespace nuvlo::testing {

class FakeCaptureTools {
public:
    explicit FakeCaptureTools(std::filesystem::path folder);
    // Puts the system's paths back, and the active-window capture back to running out of process.
    ~FakeCaptureTools();
    FakeCaptureTools(const FakeCaptureTools&) = delete;
    FakeCaptureTools& operator=(const FakeCaptureTools&) = delete;

    // The tool becomes a shell script with `body`; "$@" holds its arguments.
    void scriptRunner(const std::string& body);
    void screenCaptureTool(const std::string& body);
    // How often the tool ran.
    int scriptRunnerRuns() const;
    int screenCaptureToolRuns() const;
    // The arguments of the tool's last run, joined by blanks.
    std::string lastScreenCaptureToolArguments() const;

private:
    std::filesystem::path write(const std::string& name, const std::string& body) const;

    std::filesystem::path folder_;
};

} // namespace nuvlo::testing
