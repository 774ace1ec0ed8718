#include "Services/AudioProcessing/AudioProcess.h"

#include <boost/container_hash/hash.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessTable.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

constexpr int maximumFoldersExamined = 9;

bool isRunningAudio(AudioObjectID objectID)
{
    try {
        return read<std::int64_t>(objectID, globalAddress(kAudioProcessPropertyIsRunning), 0) == 1;
    } catch (const TextError&) {
        return false;
    }
}

std::string lastPiece(const std::string& bundleID)
{
    const auto dot = bundleID.rfind('.');
    return dot == std::string::npos ? bundleID : bundleID.substr(dot + 1);
}

std::optional<std::filesystem::path> enclosingBundle(const std::filesystem::path& executable)
{
    auto& files = *platform::environment().fileInformation;
    auto folder = executable.parent_path();
    for (int examined = 0; examined < maximumFoldersExamined && !folder.empty(); ++examined) {
        if (auto type = files.contentType(folder); type && platform::conformsToBundle(*type))
            return folder;
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

} // namespace

std::string rawText(AudioProcess::Kind kind) { return kind == AudioProcess::Kind::app ? "app" : "process"; }

platform::Icon defaultIcon(AudioProcess::Kind kind)
{
    return platform::environment().fileInformation->icon(kind == AudioProcess::Kind::app
                                                              ? platform::ContentType::applicationBundle
                                                              : platform::ContentType::unixExecutable);
}

AudioProcess AudioProcess::make(AudioObjectID objectID, const std::vector<platform::RunningApplication>& applications)
{
    const auto pid = read<std::int32_t>(objectID, globalAddress(kAudioProcessPropertyPID), -1);
    for (const auto& app : applications)
        if (app.processIdentifier == pid)
            return fromApplication(app, objectID);
    return fromProcess(objectID, pid);
}

AudioProcess AudioProcess::fromApplication(const platform::RunningApplication& app, AudioObjectID objectID)
{
    std::string name;
    if (app.localizedName)
        name = *app.localizedName;
    else if (app.bundlePath)
        name = app.bundlePath->stem().string();
    else if (app.bundleIdentifier)
        name = lastPiece(*app.bundleIdentifier);
    else
        name = "Unknown " + std::to_string(app.processIdentifier);
    return AudioProcess{app.processIdentifier, Kind::app,       std::move(name), isRunningAudio(objectID),
                        app.bundleIdentifier,  app.bundlePath, objectID};
}

AudioProcess AudioProcess::fromProcess(AudioObjectID objectID, std::int32_t pid)
{
    const auto bundleID = readProcessBundleID(objectID);
    auto& table = *platform::environment().processTable;
    const auto shortName = table.shortName(pid);
    const auto executable = table.executablePath(pid);

    std::string name;
    std::optional<std::filesystem::path> bundleURL;
    if (!shortName || shortName->empty() || !executable || executable->empty()) {
        if (bundleID && !lastPiece(*bundleID).empty())
            name = lastPiece(*bundleID);
        else
            name = "Unknown (" + std::to_string(pid) + ")";
    } else {
        name = *shortName;
        bundleURL = enclosingBundle(*executable);
        if (bundleURL) {
            std::optional<std::string> family;
            if (bundleID) {
                family = AudioAppNameResolver::parentBundleID(*bundleID);
            } else if (auto info = platform::environment().fileInformation->bundleInfo(*bundleURL)) {
                if (const auto* value = info->if_contains("CFBundleIdentifier"); value && value->is_string())
                    family = std::string(value->as_string());
            }
            if (family)
                name = AudioAppNameResolver::displayName(*family, bundleURL, pid);
        }
    }
    Kind kind = Kind::process;
    if (bundleURL)
        if (auto type = platform::environment().fileInformation->contentType(*bundleURL);
            type && platform::conformsToApplication(*type))
            kind = Kind::app;
    return AudioProcess{pid, kind, std::move(name), isRunningAudio(objectID), bundleID, bundleURL, objectID};
}

platform::Icon AudioProcess::icon() const
{
    if (bundleURL)
        return platform::environment().fileInformation->icon(*bundleURL).resized(platform::Size{20, 20});
    return defaultIcon(kind);
}

std::size_t AudioProcessHash::operator()(const AudioProcess& process) const
{
    std::size_t seed = 0;
    boost::hash_combine(seed, process.id);
    boost::hash_combine(seed, int(process.kind));
    boost::hash_combine(seed, process.name);
    boost::hash_combine(seed, process.audioActive);
    boost::hash_combine(seed, process.bundleID.has_value());
    if (process.bundleID)
        boost::hash_combine(seed, *process.bundleID);
    boost::hash_combine(seed, process.bundleURL.has_value());
    if (process.bundleURL)
        boost::hash_combine(seed, process.bundleURL->string());
    boost::hash_combine(seed, process.objectID);
    return seed;
}

} // namespace nuvlo::audio
