#include "Services/AudioProcessing/AudioAppNameResolver.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/json/object.hpp>
#include <unicode/unistr.h>

#include "Platform/FileInformation.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/BundleIdentifierPieces.h"
#include "Support/TextChecks.h"

namespace nuvlo::audio {

namespace {

std::optional<std::string> nonEmptyText(const boost::json::object& info, const char* key)
{
    const auto* value = info.if_contains(key);
    if (!value || !value->is_string() || value->as_string().empty())
        return std::nullopt;
    return std::string(value->as_string());
}

std::optional<std::string> nameFromBundle(const std::filesystem::path& url)
{
    auto& files = *platform::environment().fileInformation;
    if (auto info = files.bundleInfo(url)) {
        if (auto name = nonEmptyText(*info, "CFBundleDisplayName"))
            return name;
        if (auto name = nonEmptyText(*info, "CFBundleName"))
            return name;
    }
    auto name = files.displayName(url);
    if (name.empty())
        return std::nullopt;
    if (name.ends_with(".app"))
        name.resize(name.size() - 4);
    return name;
}

std::optional<std::string> nameFromRunningApplication(int pid)
{
    for (const auto& application : platform::environment().workspace->runningApplications()) {
        if (application.processIdentifier != pid || !application.localizedName)
            continue;
        auto name = *application.localizedName;
        if (auto helper = name.find(" Helper"); helper != std::string::npos)
            name.resize(helper);
        name = std::string(trimmingWhiteSpace(name));
        if (!name.empty())
            return name;
    }
    return std::nullopt;
}

std::string capitalized(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toTitle(nullptr).toUTF8String(result);
    return result;
}

} // namespace

std::string AudioAppNameResolver::parentBundleID(std::string bundleID)
{
    // Most identifiers name no helper and have no empty piece: they stay as they are.
    const bool hasEmptyPiece = bundleID.empty() || bundleID.front() == '.' || bundleID.back() == '.' ||
                               bundleID.find("..") != std::string::npos;
    if (!hasEmptyPiece && !containsHelper(bundleID))
        return bundleID;
    auto pieces = bundleIdentifierPieces(bundleID);
    while (!pieces.empty() && containsHelper(pieces.back()))
        pieces.pop_back();
    auto joined = joinedPieces(pieces);
    return joined.empty() ? bundleID : joined;
}

std::optional<std::filesystem::path> AudioAppNameResolver::resolvedAppURL(
    const std::string& bundleID, const std::optional<std::filesystem::path>& bundleURL)
{
    if (bundleURL && boost::algorithm::iequals(bundleURL->extension().string(), ".app"))
        return bundleURL;
    return platform::environment().workspace->urlForApplication(bundleID);
}

std::string AudioAppNameResolver::displayName(const std::string& bundleID,
                                              const std::optional<std::filesystem::path>& bundleURL, int pid)
{
    if (bundleID == "com.apple.avconferenced")
        return "Apple Audio";
    if (auto url = resolvedAppURL(bundleID, bundleURL))
        if (auto name = nameFromBundle(*url))
            return *name;
    if (auto name = nameFromRunningApplication(pid))
        return *name;
    const auto dot = bundleID.rfind('.');
    return capitalized(dot == std::string::npos ? bundleID : bundleID.substr(dot + 1));
}

} // namespace nuvlo::audio
