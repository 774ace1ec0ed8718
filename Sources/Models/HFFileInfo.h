// One model file of a Hugging Face repository.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct HFFileInfo {
    std::string name;
    std::optional<std::int64_t> sizeBytes;
    std::optional<std::string> sizeHuman;

    static constexpr auto fields()
    {
        using T = HFFileInfo;
        return json::fields(json::required("name", &T::name), json::optional("size_bytes", &T::sizeBytes),
                            json::optional("size_human", &T::sizeHuman));
    }
};

} // namespace nuvlo
