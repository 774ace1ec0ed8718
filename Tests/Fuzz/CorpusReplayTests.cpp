// Every input of each fuzz target's corpus through the target's logic, as the fuzz build runs it,
// so each change replays what the fuzzers found: an input that crashes, aborts on a broken
// promise or trips a sanitizer (make asan) fails its target's test.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fuzz/EventSocketFuzzer.h"
#include "Fuzz/JSONRecordsFuzzer.h"
#include "Fuzz/LocalFilesFuzzer.h"
#include "Fuzz/PageBridgesFuzzer.h"
#include "Fuzz/URLDispatcherFuzzer.h"
#include "Fuzz/ValidationManifestFuzzer.h"

namespace nuvlo::fuzz {
namespace {

// The corpus files of `target`, in name order.
std::vector<std::filesystem::path> corpus(const std::string& target)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Fuzz/corpus" / target))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

template <class Fuzzer> void replay(const std::string& target)
{
    const auto files = corpus(target);
    ASSERT_FALSE(files.empty()) << target;
    Fuzzer fuzzer;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream stream(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        fuzzer.run(bytes);
    }
}

TEST(FuzzCorpusReplay, JSONRecords) { replay<JSONRecordsFuzzer>("json_records"); }
TEST(FuzzCorpusReplay, LocalFiles) { replay<LocalFilesFuzzer>("local_files"); }
TEST(FuzzCorpusReplay, ValidationManifest) { replay<ValidationManifestFuzzer>("validation_manifest"); }
TEST(FuzzCorpusReplay, URLDispatcher) { replay<URLDispatcherFuzzer>("url_dispatcher"); }
TEST(FuzzCorpusReplay, PageBridges) { replay<PageBridgesFuzzer>("page_bridges"); }
TEST(FuzzCorpusReplay, EventSocket) { replay<EventSocketFuzzer>("event_socket"); }

} // namespace
} // namespace nuvlo::fuzz
