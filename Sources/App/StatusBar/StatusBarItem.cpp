#include "App/StatusBar/StatusBarItem.h"

#include <filesystem>
#include <vector>

#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Image.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/StatusBar.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr double iconPoints = 22;

// Where a packaged or development layout keeps the icon, in the order they are tried.
std::vector<std::filesystem::path> iconCandidates(const std::string& name)
{
    auto& environment = platform::environment();
    const auto file = name + ".png";
    std::vector<std::filesystem::path> candidates;
    if (const auto resources = environment.mainBundle->resourcePath()) {
        const auto& r = *resources;
        candidates = {r / file,
                      r / "Resources" / file,
                      r / "StatusBarResources" / file,
                      r / "NuvloClient.app/Contents/Resources" / file,
                      r / "NuvloClient.app/Contents/Resources/Assets.xcassets" / (name + ".imageset") / file};
    }
    const auto& process = *environment.processInfo;
    if (lowercased(process.environmentValue("NUVLO_BUNDLED").value_or("")) == "true")
        return candidates;
    std::vector<std::filesystem::path> roots;
    if (const auto root = process.environmentValue("NUVLO_DEVELOPMENT_CLIENT_ROOT"))
        roots.emplace_back(*root);
    roots.push_back(process.currentDirectory());
    roots.push_back(process.currentDirectory() / "client");
    for (const auto& root : roots) {
        candidates.push_back(root / "Sources/Resources" / file);
        candidates.push_back(root / "Sources/StatusBarResources" / file);
    }
    return candidates;
}

} // namespace

StatusBarItem::StatusBarItem(std::shared_ptr<platform::StatusBar> statusBarProvider)
    : statusBarProvider_(std::move(statusBarProvider))
{
}

void StatusBarItem::setupStatusBar()
{
    if (statusItem || !statusBarProvider_)
        return;
    debugPrint("Creating status item...");
    statusItem = statusBarProvider_->makeStatusItem(platform::StatusBar::variableLength);
    if (!statusItem->button())
        debugPrint("Warning: Status item button is nil");
    updateIconForCurrentState();
    debugPrint(statusItem ? "Status item created successfully" : "Warning: Status item was not enabled properly");
}

std::string StatusBarItem::currentIconResourceName() const
{
    const auto manager = statusBarManager.lock();
    const char* t = isRecordingState ? "R" : isActiveState ? "G" : "N";
    const char* m = manager && manager->isVoiceListenerEnabled.get() ? "G" : "N";
    const char* b = !manager                                   ? "N"
                    : manager->isActivityCaptureActive.get()   ? "G"
                    : manager->isActivityCaptureEnabled.get()  ? "Y"
                                                               : "N";
    return std::string("StatusBarIcon_T") + t + "_M" + m + "_B" + b;
}

void StatusBarItem::updateIconForCurrentState()
{
    const auto name = currentIconResourceName();
    if (const auto& notifications = platform::environment().notifications) {
        std::shared_ptr<const void> sender;
        if (const auto manager = statusBarManager.lock())
            sender = std::shared_ptr<const void>(manager, this);
        notifications->post(iconDidChangeNotification, {{"iconName", name}}, sender);
    }
    if (const auto image = findIcon(name)) {
        configureAndSetIcon(*image);
        return;
    }
    auto* button = statusItem ? statusItem->button() : nullptr;
    if (!button)
        return;
    button->setTitle(isRecordingState ? "🔴" : "N");
    button->setImage(std::nullopt);
}

std::optional<platform::Image> StatusBarItem::findIcon(const std::string& name)
{
    auto& environment = platform::environment();
    if (auto named = environment.mainBundle->namedImage(name))
        return named;
    // An unreadable file, or one that is no image, passes to the next place.
    for (const auto& candidate : iconCandidates(name))
        if (auto bytes = environment.fileSystem->readFile(candidate))
            if (auto image = platform::Image::fromData(std::move(bytes.value())))
                return image;
    return std::nullopt;
}

void StatusBarItem::configureAndSetIcon(const platform::Image& image)
{
    auto* button = statusItem ? statusItem->button() : nullptr;
    if (!button)
        return;
    button->setImage(std::nullopt);
    button->setTitle("");
    button->setImage(platform::StatusButtonImage{image, {iconPoints, iconPoints}, false});
    button->setImagePosition(platform::StatusButtonImagePosition::imageOnly);
    button->setImageScaling(platform::StatusButtonImageScaling::proportionallyDown);
    // A coloured icon is neither tinted nor highlighted.
    button->setHighlightsAndTintsOnState(false);
    button->setAppearance(platform::Appearance::aqua);
}

} // namespace nuvlo
