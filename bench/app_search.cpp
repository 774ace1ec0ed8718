// The activity-capture pane's application search over four folders holding 400 application
// bundles, icons already cached, beside listing the same folders and reading each bundle's
// information alone: the search repeats that scan every time, so matching, sorting and building
// the payload should cost little beside it. The query matches every bundle id, as the start of a
// reverse-domain id does. Each checks that it did the work and fails otherwise.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "Platform/Bitmap.h"
#include "Platform/FileInformation.h"
#include "Platform/FileSystem.h"
#include "Platform/Headless/HeadlessFileInformation.h"
#include "Platform/PlatformEnvironment.h"
#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"
#include "Support/PlatformTestEnvironment.h"

namespace {

using namespace nuvlo;

constexpr int bundlesPerFolder = 100;

struct ApplicationFolders {
    std::unique_ptr<nuvlo::testing::PlatformTestEnvironment> testEnvironment =
        std::make_unique<nuvlo::testing::PlatformTestEnvironment>();
    std::vector<std::filesystem::path> folders;

    ApplicationFolders()
    {
        const auto icon = platform::Bitmap::make(64, 64, std::vector<platform::Pixel>(64 * 64, {40, 120, 200, 255}))->pngImage();
        auto& information = *testEnvironment->platform().fileInformation;
        for (const auto* name : {"Applications", "System", "Utilities", "Home"}) {
            const auto folder = testEnvironment->home() / name;
            folders.push_back(folder);
            for (int index = 0; index < bundlesPerFolder; ++index) {
                const auto number = fmt::format("{}{:03}", name, index);
                const auto bundle = folder / ("Tool " + number + ".app");
                std::filesystem::create_directories(bundle);
                information.setBundleInfo(bundle, {{"CFBundleIdentifier", "org.example.tool" + number},
                                                   {"CFBundleName", "Tool " + number}});
                information.setIcon(bundle, {*icon, {64, 64}});
            }
        }
        ActivityCaptureAppCatalogue::setApplicationFolders(folders);
        // Every icon is made once, before the timing.
        ActivityCaptureAppCatalogue::searchResults("org.example");
    }
};

ApplicationFolders& applicationFolders()
{
    static ApplicationFolders fixture;
    return fixture;
}

void ListAndReadBundlesAlone(benchmark::State& state)
{
    const auto& folders = applicationFolders().folders;
    auto& files = *platform::environment().fileSystem;
    auto& information = *platform::environment().fileInformation;
    for (auto _ : state) {
        std::size_t identified = 0;
        for (const auto& folder : folders) {
            const auto items = files.contentsOfDirectory(folder);
            for (const auto& item : items.value())
                if (const auto info = information.bundleInfo(item); info && info->contains("CFBundleIdentifier"))
                    ++identified;
        }
        if (identified != folders.size() * bundlesPerFolder)
            state.SkipWithError("a bundle was not read");
        benchmark::DoNotOptimize(identified);
    }
}
BENCHMARK(ListAndReadBundlesAlone)->Unit(benchmark::kMicrosecond);

void SearchApplications(benchmark::State& state)
{
    applicationFolders();
    for (auto _ : state) {
        const auto payload = ActivityCaptureAppCatalogue::payload(ActivityCaptureAppCatalogue::searchResults("org.example"));
        if (payload.size() != ActivityCaptureAppCatalogue::searchLimit || payload.at(0).at("iconDataUrl").is_null())
            state.SkipWithError("the search did not find its 20 applications with icons");
        benchmark::DoNotOptimize(payload);
    }
}
BENCHMARK(SearchApplications)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
