#include "Services/BackendSupervision/BackendScriptOutput.h"

#include <algorithm>
#include <string_view>

#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

// Without the last character when the limit split it: from its lead byte on.
std::string_view withoutSplitCharacter(std::string_view bytes)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return length > back ? bytes.substr(0, bytes.size() - back) : bytes;
    }
    return bytes;
}

std::string logText(const std::string& bytes, bool cut, std::size_t limit)
{
    const auto kept = cut ? withoutSplitCharacter(bytes) : std::string_view(bytes);
    if (kept.empty() || !isValidUTF8(kept))
        return {};
    return cut ? withCutNote(kept, limit) : std::string(kept);
}

boost::asio::awaitable<BackendScriptOutput> texts(platform::ProcessOutput output)
{
    co_return BackendScriptOutput{logText(output.standardOutput, output.standardOutputCut, BackendScriptOutput::limits.standardOutput),
                                  logText(output.standardError, output.standardErrorCut, BackendScriptOutput::limits.standardError)};
}

} // namespace

boost::asio::awaitable<BackendScriptOutput> BackendScriptOutput::from(platform::ProcessOutput output)
{
    auto working = runtime::runOn(runtime::Runtime::current().backgroundExecutor(),
                                  [output = std::move(output)]() mutable { return texts(std::move(output)); });
    co_return co_await std::move(working);
}

} // namespace nuvlo
