#include "Fuzz/ValidationManifestFuzzer.h"

#include <cstdlib>
#include <fstream>

#include <boost/algorithm/string/replace.hpp>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::fuzz {

ValidationManifestFuzzer::ValidationManifestFuzzer()
{
    std::filesystem::create_directories(NuvloRuntimeProfile::sessionBaseURL(env.home()) / "session-1");
}

void ValidationManifestFuzzer::run(Input input)
{
    std::string contents(text(input));
    boost::algorithm::replace_all(contents, "@HOME@", env.home().string());
    const auto path = env.home() / "manifest.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;

    const auto result = NuvloRuntimeProfile::bootstrap({"NuvloClient", "--validation-session", path.string()},
                                                       NuvloRuntimeProfile::sessionBaseURL(env.home()));
    env.finishInput();
    if (!result.isSuccess())
        return;
    // An accepted manifest writes and reads back as itself.
    const auto* manifest = result.profile().manifest();
    if (!manifest || json::decode<ValidationSessionManifest>(json::encode(*manifest)) != *manifest)
        std::abort();
}

} // namespace nuvlo::fuzz
