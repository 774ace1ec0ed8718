#include "Support/FakeCaptureTools.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "Services/Capture/CaptureToolPaths.h"
#include "Services/Capture/WindowCaptureService.h"

namespace nuvlo::testing {

namespace {

std::vector<std::string> fakeToolRuns(const std::filesystem::path& log)
{
    std::vector<std::string> runs;
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);)
        runs.push_back(line);
    return runs;
}

} // namespace

FakeCaptureTools::FakeCaptureTools(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

FakeCaptureTools::~FakeCaptureTools()
{
    CaptureToolPaths::current() = CaptureToolPaths{};
    WindowCaptureService::shared().prefersMainThreadAppleScript = false;
}

std::filesystem::path FakeCaptureTools::write(const std::string& name, const std::string& body) const
{
    const auto path = folder_ / name;
    const auto log = (folder_ / (name + ".runs")).string();
    // One line per run, also for a script text of many lines.
    std::ofstream(path) << "#!/bin/sh\n{ printf '%s' \"$*\" | tr '\\n' ' '; echo; } >> '" << log << "'\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

void FakeCaptureTools::scriptRunner(const std::string& body) { CaptureToolPaths::current().scriptRunner = write("osascript", body); }

void FakeCaptureTools::screenCaptureTool(const std::string& body)
{
    CaptureToolPaths::current().screenCaptureTool = write("screencapture", body);
}

int FakeCaptureTools::scriptRunnerRuns() const { return int(fakeToolRuns(folder_ / "osascript.runs").size()); }

int FakeCaptureTools::screenCaptureToolRuns() const { return int(fakeToolRuns(folder_ / "screencapture.runs").size()); }

std::string FakeCaptureTools::lastScreenCaptureToolArguments() const
{
    const auto runs = fakeToolRuns(folder_ / "screencapture.runs");
    return runs.empty() ? "" : runs.back();
}

} // namespace nuvlo::testing
