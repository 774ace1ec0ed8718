// What the backend knows of the machine, for judging which local models fit. Its keys are the
// members' own names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SystemInfoResponse {
    std::int64_t totalRamGB = 0;
    bool isAppleSilicon = false;
    bool gpuAvailable = false;
    std::optional<std::string> gpuBackend;
    std::string platform;
    std::string machine;

    static constexpr auto fields()
    {
        using T = SystemInfoResponse;
        return json::fields(json::required("totalRamGB", &T::totalRamGB), json::required("isAppleSilicon", &T::isAppleSilicon),
                            json::required("gpuAvailable", &T::gpuAvailable), json::optional("gpuBackend", &T::gpuBackend),
                            json::required("platform", &T::platform), json::required("machine", &T::machine));
    }
};

} // namespace nuvlo
