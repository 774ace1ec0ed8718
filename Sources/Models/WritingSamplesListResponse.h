// One page of writing samples.
#pragma once

#include <cstdint>
#include <vector>

#include "Models/WritingSample.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct WritingSamplesListResponse {
    std::vector<WritingSample> samples;
    std::int64_t total = 0;
    std::int64_t limit = 0;
    std::int64_t offset = 0;

    static constexpr auto fields()
    {
        using T = WritingSamplesListResponse;
        return json::fields(json::required("samples", &T::samples),
                            json::required("total", &T::total),
                            json::required("limit", &T::limit),
                            json::required("offset", &T::offset));
    }
};

} // namespace nuvlo
